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

} // namespace platform
