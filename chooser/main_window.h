// The main window: the inventory of one stamp class in the grid, the
// navigator and the comment box, and the postage search run from Go into the
// solutions list.
//
// Its controls come from the stored layout resources/main_window.ui; its
// components (the connection, the statements, the live stamp list and its
// data source) are made here, in their stored order, and the connection opens
// while the window is created. The window's own code is its handlers.
#pragma once

#include "data_source.h"
#include "dataset.h"
#include "form.h"
#include "search_host.h"
#include "stamp_store.h"
// After the data-aware classes: the controls' headers hold pointers to them.
#include "ui_main_window.h"

#include <QString>
#include <memory>

namespace chooser {

class tfmOmbrix : public platform::Form, public Ui::tfmOmbrix, public SearchHost {
    Q_OBJECT
public:
    // Builds the window from its layout and connects to the alias "Household".
    // Throws the connection's error when it cannot open; no window is left then.
    explicit tfmOmbrix(QWidget* parent = nullptr);
    ~tfmOmbrix() override;

    // The components that are not controls.
    StampStore& store() { return *m_store; }
    platform::DataSource* dataStamps() const { return m_dataStamps.get(); }
    platform::DataSet* qStamps() const { return m_qStamps.get(); }

    // Handlers.
    void qStampsNewRecord(platform::DataSet& DataSet);
    void btnGoClick(QObject* Sender);
    void FormShow(QObject* Sender);
    void UIChanged(QObject* Sender);

    void RefreshStamps();
    void FindSolutions();

    // What the search reads and writes.
    double PostageNeededValue() const override;
    QString Country() const override { return FCountry; }
    bool Deductible() const override;
    bool Verbose() const override;
    void ClearSolutions() override;
    int AddSolution(const QString& line) override;
    void SelectSolution(int index) override;
    void RepaintSolutions() override;

private:
    // In the stored order; destroyed in reverse, the live list before the connection.
    std::unique_ptr<StampStore> m_store;
    std::unique_ptr<platform::DataSource> m_dataStamps;
    std::unique_ptr<platform::DataSet> m_qStamps;

    QString FCountry;
};

} // namespace chooser
