// DataSource: the link between a DataSet and the data-aware controls on it.
//
// With AutoEdit, typing into a control puts the set's current row into edit
// mode (Edit); without it the controls only show the row.
#pragma once

#include <QObject>
#include <QPointer>

namespace platform {

class DataSet;

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(DataSet* dataSet = nullptr, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_dataSet.data(); }
    void setDataSet(DataSet* dataSet);

    bool AutoEdit = true;

    // What a control calls when the user starts typing: with AutoEdit, a set
    // in Browse goes to Edit. Returns whether the row may now take the typing.
    bool Edit();

signals:
    void dataSetChanged();

private:
    QPointer<DataSet> m_dataSet;
};

} // namespace platform
