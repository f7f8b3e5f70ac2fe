// DBEdit: a line edit bound to one column of a DataSource's current row.
//
// It shows the current row's value; typing starts an edit (AutoEdit) and the
// text is handed to the row when the edit loses the focus, on Enter, or when
// the row is posted. Escape brings back the row's value.
#pragma once

#include <QLineEdit>
#include <QPointer>

namespace platform {

class DataSource;
class DataSet;

class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    ~DBEdit() override;

    DataSource* dataSource() const { return m_dataSource.data(); }
    void setDataSource(DataSource* dataSource);
    const QString& dataField() const { return m_dataField; }
    void setDataField(const QString& field);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void attach();
    void load();
    void handOver();
    void onTextEdited();
    DataSet* set() const;

    QPointer<DataSource> m_dataSource;
    QPointer<DataSet> m_attached;
    QString m_dataField;
    bool m_typed = false;
    bool m_loading = false;
};

} // namespace platform
