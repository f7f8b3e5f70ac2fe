// DataSource.
#include "data_source.h"

#include "dataset.h"

namespace platform {

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent), m_dataSet(dataSet) {}

void DataSource::setDataSet(DataSet* dataSet) {
    if (m_dataSet == dataSet)
        return;
    m_dataSet = dataSet;
    emit dataSetChanged();
}

bool DataSource::Edit() {
    if (!m_dataSet || !m_dataSet->Active())
        return false;
    if (m_dataSet->State() == DataSetState::Browse && AutoEdit)
        m_dataSet->Edit();
    return m_dataSet->Editing();
}

void linkDataSource(QObject* control, QPointer<DataSource>& link, DataSource* source,
                    const std::function<void()>& attach) {
    if (link)
        QObject::disconnect(link, nullptr, control, nullptr);
    link = source;
    if (link) {
        QObject::connect(link, &DataSource::dataSetChanged, control, attach);
        QObject::connect(link, &QObject::destroyed, control, attach);
    }
    attach();
}

void detachDataSet(QObject* control, const QPointer<DataSet>& attached) {
    if (!attached)
        return;
    QObject::disconnect(attached, nullptr, control, nullptr);
    attached->removeUpdateRecordHooks(control);
}

} // namespace platform
