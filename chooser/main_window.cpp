// The main window.
#include "main_window.h"

#include "data_source.h"
#include "dataset.h"
#include "postage_search.h"
#include "wait_cursor.h"

#include "error_reporting.h"

#include <QAbstractButton>

// The layout's icon lives in this library's resources, which a static
// library registers by hand, from the global namespace.
static void registerWindowResources() {
    Q_INIT_RESOURCE(ombrix);
}

namespace chooser {

tfmOmbrix::tfmOmbrix(QWidget* parent) : platform::Form(parent) {
    registerWindowResources();
    setupUi(this);

    // The components after the controls, in their stored order.
    m_store = std::make_unique<StampStore>();
    m_dataStamps = std::make_unique<platform::DataSource>();
    m_qStamps = std::make_unique<platform::DataSet>(QStringLiteral("qStamps"),
                                                    &m_store->cnHousehold, StampStore::stampsText(),
                                                    QStringLiteral("Stamps"), QStringLiteral("ID"));
    m_dataStamps->setDataSet(m_qStamps.get());
    m_qStamps->OnNewRecord = [this](platform::DataSet& d) { qStampsNewRecord(d); };
    // A count on hand is never below 0.
    m_qStamps->setMinValue(QStringLiteral("OnHand"), 0);
    addComponent(QStringLiteral("dataStamps"), m_dataStamps.get());
    addHandler(QStringLiteral("FormShow"), [this](QObject* s) { FormShow(s); });
    addHandler(QStringLiteral("UIChanged"), [this](QObject* s) { UIChanged(s); });
    addHandler(QStringLiteral("btnGoClick"), [this](QObject* s) { btnGoClick(s); });

    // The keyboard's ways to what the mouse does: Enter in the amount field
    // is Go, and after the navigator's insert typing lands in the new row.
    connect(spinPostageNeeded, &platform::SpinEdit::returnPressed, btnGo, &QPushButton::click);
    connect(navStamps->button(platform::DBNavigator::Button::Insert), &QAbstractButton::clicked,
            this, [this] {
                const int row = dbgridStamps->currentIndex().row();
                dbgridStamps->setFocus(Qt::OtherFocusReason);
                if (row >= 0)
                    dbgridStamps->setCurrentIndex(dbgridStamps->model()->index(row, 0));
            });

    // Each finishes loading in the same order, the window first; the
    // connection opens in its turn.
    finishLoading();
    btnClose->Loaded();
    m_store->Connect();
}

tfmOmbrix::~tfmOmbrix() {
    // A row not yet posted is dropped, not written.
    platform::guarded([&] { m_qStamps->Close(); });
}

void tfmOmbrix::qStampsNewRecord(platform::DataSet& DataSet) {
    DataSet.FieldByName(QStringLiteral("Country")).setAsString(FCountry);
    DataSet.FieldByName(QStringLiteral("Deductible")).setAsBoolean(ckbxDeductible->isChecked());
}

void tfmOmbrix::btnGoClick(QObject*) {
    const platform::WaitCursor hourglass;
    FindSolutions();
}

void tfmOmbrix::FormShow(QObject*) {
    UIChanged(this);
}

void tfmOmbrix::UIChanged(QObject*) {
    FCountry = rgCountry->Items().value(rgCountry->ItemIndex());
    RefreshStamps();
}

void tfmOmbrix::RefreshStamps() {
    m_qStamps->Close();
    m_qStamps->ParamByName(QStringLiteral("Country")).setAsString(FCountry);
    m_qStamps->ParamByName(QStringLiteral("Deductible")).setAsBoolean(ckbxDeductible->isChecked());
    m_qStamps->Open();
}

void tfmOmbrix::FindSolutions() {
    chooser::FindSolutions(*m_store, *this);
}

void tfmOmbrix::SetNUsed(std::int32_t NUsed, platform::Currency Denomination) {
    chooser::SetNUsed(*m_store, *this, NUsed, Denomination);
}

double tfmOmbrix::PostageNeededValue() const {
    return spinPostageNeeded->FloatValue();
}

bool tfmOmbrix::Deductible() const {
    return ckbxDeductible->isChecked();
}

bool tfmOmbrix::Verbose() const {
    return ckbxVerbose->isChecked();
}

void tfmOmbrix::ClearSolutions() {
    lbxSolutions->clear();
}

int tfmOmbrix::AddSolution(const QString& line) {
    return lbxSolutions->add(line);
}

void tfmOmbrix::SelectSolution(int index) {
    lbxSolutions->setItemIndex(index);
}

void tfmOmbrix::RepaintSolutions() {
    // At once, also while the search runs.
    lbxSolutions->repaint();
}

} // namespace chooser
