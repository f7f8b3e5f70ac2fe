// DataSource: the link between a DataSet and the data-aware controls on it.
//
// With AutoEdit, typing into a control puts the set's current row into edit
// mode (Edit); without it the controls only show the row.
#pragma once

// Complete, since the inline readers below go through QPointer<DataSet>.
#include "dataset.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace platform {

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

// What every data-aware control does with its source and its set.
//
// Points `control` at `source` (held in `link`): drops its connections to the
// previous source, then calls `attach` now, whenever the source is given
// another set and when the source is destroyed.
void linkDataSource(QObject* control, QPointer<DataSource>& link, DataSource* source,
                    const std::function<void()>& attach);
// The set of the control's source, or null.
inline DataSet* linkedDataSet(const QPointer<DataSource>& link) {
    return link ? link->dataSet() : nullptr;
}
// Leaves the set a control is attached to: drops its connections to the
// control and the update-record hooks the control left on it.
void detachDataSet(QObject* control, const QPointer<DataSet>& attached);

} // namespace platform
