// The letter dialog.
#include "letter_dialog.h"

#include "format.h"
#include "rate_store.h"
#include "spin_edit.h"
#include "translations.h"
#include "window_place.h"

#include "error.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace chooser {

using rates::Item;
using rates::Letter;
using rates::Postage;
using rates::RateRow;
using rates::Weight;
using rates::WeightUnit;

namespace {
// The weight field's bound: the heaviest weight a weight is read up to.
constexpr double kHeaviest = 100000;
// Wide enough for a rate's line without a break in most cases, so that the
// dialog does not change its width as the letter changes.
constexpr int kResultChars = 60;
// The object name showLetterPostage gives the watcher it parents to a field, by which its next
// call finds and removes the one before.
const char* const kWatchName = "letterPostageWatch";

// A weight as people write it: 30, 45.5 or 2.125, without the zeros that
// fill out the field's three decimals.
class WeightBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // Changes only what is shown, not the value. With three decimals 45.500 becomes 45.5, 2.125
    // stays, and 30.000 loses its zeros and then its point to become 30.
    QString textFromValue(double value) const override {
        QString text = QDoubleSpinBox::textFromValue(value);
        const QString point = locale().decimalPoint();
        // Zeros are cut only from a text with a decimal point; without this test a whole number
        // such as 100 would shrink to 1. The point is the locale's own, so a decimal comma works
        // as well. The cutting stops at the point at the latest, as that is not a zero.
        if (const qsizetype at = text.lastIndexOf(point); at >= 0) {
            while (text.endsWith(u'0'))
                text.chop(1);
            // Nothing is left behind the point, so the point goes too.
            if (text.size() == at + point.size())
                text.chop(point.size());
        }
        return text;
    }
};
} // namespace

// The connection's rates and the shipped ones are never mixed: the shipped CSV is parsed only when
// hasPostageRates finds none, and its rows are returned without being stored here. Throws
// platform::Error when the shipped CSV has errors.
rates::RateTable windowRates(platform::Connection& connection) {
    if (hasPostageRates(connection))
        return readRates(connection);
    const rates::CsvResult shipped = rates::readCsv(shippedRatesCsv());
    // One bad row refuses the whole table, so that no letter is priced from a partial one; all the
    // messages go into the one error, parted by semicolons.
    if (!shipped.errors.isEmpty())
        throw platform::Error(
            QCoreApplication::translate("chooser::LetterDialog",
                                        "the shipped postage rates are refused: %1")
                .arg(shipped.errors.join(QStringLiteral("; "))));
    return rates::RateTable(shipped.rows);
}

QString rateText(const RateRow& row) {
    return rates::rateWithDays(row);
}

// Builds the text that both the dialog's label and the field's tip show. A failed postage gives
// its error alone; otherwise come the price line, the note if there is one and a line for each
// rate used. The age ends either form: a note, two rates and an age of one line make five lines.
QString postageText(const Letter& letter, const Postage& postage, const QString& age) {
    // The line break belongs to the age, so that an empty age leaves no blank last line.
    const QString after = age.isEmpty() ? QString() : u'\n' + age;
    if (!postage.ok())
        return QCoreApplication::translate("chooser::LetterDialog", "No postage: %1.")
                   .arg(postage.error) +
               after;
    // Marked for the translators but kept as the source text, because it is the key of two
    // lookups: the translation itself, and whether there is one. postageLine is given both
    // answers, so the two must use the same key.
    const char* const line =
        QT_TRANSLATE_NOOP("chooser::LetterDialog", "Postage %1 for %2 of %3 from %4 to %5 on %6");
    QStringList lines{rates::postageLine(QCoreApplication::translate("chooser::LetterDialog", line),
                                         platform::isTranslated("chooser::LetterDialog", line),
                                         postage.price.toString(2), letter, postage)};
    if (!postage.note.isEmpty())
        lines << QCoreApplication::translate("chooser::LetterDialog", "Note: %1").arg(postage.note);
    for (const RateRow& row : postage.used)
        lines << QCoreApplication::translate("chooser::LetterDialog", "Rate used: %1")
                     .arg(rateText(row));
    return lines.join(u'\n') + after;
}

// Members are initialised in the order the class declares them, so m_rates and m_from must be
// declared before m_age, which is computed from both. It reads m_rates because the parameter has
// been moved from by then. A posting country that rates::postingCountry does not know is kept as
// given.
LetterDialog::LetterDialog(rates::RateTable rates, const QString& postingCountry, QDate on,
                           QWidget* parent)
    : QDialog(parent), m_rates(std::move(rates)),
      m_from(rates::postingCountry(postingCountry).value_or(postingCountry)), m_on(on),
      m_age(ratesAgeText(m_rates, m_from, on)) {
    setWindowTitle(QCoreApplication::translate("chooser::LetterDialog", "Letter"));
    setObjectName(QStringLiteral("dlgLetter"));
    const bool usa = m_from == u"USA";

    auto* from = new QLabel(m_from, this);
    from->setObjectName(QStringLiteral("lblFrom"));
    from->setAccessibleName(QCoreApplication::translate("chooser::LetterDialog", "posted in"));

    cbTo = new QComboBox(this);
    cbTo->setObjectName(QStringLiteral("cbTo"));
    cbTo->setEditable(true);
    // Another country's name prices the international rates; it is not kept as an item.
    cbTo->setInsertPolicy(QComboBox::NoInsert);
    cbTo->addItems({QStringLiteral("Canada"), QStringLiteral("USA")});
    // The box is editable, so a posting country that is not among its two items is shown as well.
    cbTo->setCurrentText(m_from);
    // Named by its label wherever a combo box's name is not its value.
    cbTo->setAccessibleName(QCoreApplication::translate("chooser::LetterDialog", "to"));
    cbTo->setAccessibleDescription(QCoreApplication::translate(
        "chooser::LetterDialog",
        "Canada, USA, or another country's name for the international rates"));

    spinWeight = new WeightBox(this);
    spinWeight->setObjectName(QStringLiteral("spinWeight"));
    // Weights are read to a thousandth of their unit.
    spinWeight->setDecimals(3);
    // Must follow setDecimals: a range is rounded to the decimals in force, and at the default two
    // the lower bound 0.001 would become 0 and let a weight of zero through.
    spinWeight->setRange(0.001, kHeaviest);
    // The number goes with the unit chosen below: 1 oz from the USA, 30 g from elsewhere.
    spinWeight->setValue(usa ? 1 : 30);
    spinWeight->setAccessibleName(QCoreApplication::translate("chooser::LetterDialog", "weight"));
    spinWeight->setAccessibleDescription(QCoreApplication::translate(
        "chooser::LetterDialog", "the letter's weight in the unit below"));

    cbUnit = new QComboBox(this);
    cbUnit->setObjectName(QStringLiteral("cbUnit"));
    // Each item carries its enum value as data, and letter() casts that back, so the text shown
    // can change freely. The order matters only to setCurrentIndex below, where 0 is grams and 1
    // ounces.
    cbUnit->addItem(QStringLiteral("g"), int(WeightUnit::Gram));
    cbUnit->addItem(QStringLiteral("oz"), int(WeightUnit::Ounce));
    cbUnit->setCurrentIndex(usa ? 1 : 0);
    cbUnit->setAccessibleName(QCoreApplication::translate("chooser::LetterDialog", "unit"));
    cbUnit->setAccessibleDescription(
        QCoreApplication::translate("chooser::LetterDialog", "grams or ounces"));

    cbSize = new QComboBox(this);
    cbSize->setObjectName(QStringLiteral("cbSize"));
    cbSize->addItem(QCoreApplication::translate("chooser::LetterDialog", "standard"),
                    int(Item::Letter));
    cbSize->addItem(QCoreApplication::translate("chooser::LetterDialog", "oversize"),
                    int(Item::Oversize));
    cbSize->setAccessibleName(QCoreApplication::translate("chooser::LetterDialog", "size"));
    cbSize->setAccessibleDescription(QCoreApplication::translate(
        "chooser::LetterDialog",
        "standard, or oversize for a letter larger than the standard size"));

    ckbxNonmachinable = new QCheckBox(
        QCoreApplication::translate("chooser::LetterDialog",
                                    "&nonmachinable (the surcharge for a letter the machines "
                                    "cannot take)"),
        this);
    ckbxNonmachinable->setObjectName(QStringLiteral("ckbxNonmachinable"));
    ckbxNonmachinable->setAccessibleName(
        QCoreApplication::translate("chooser::LetterDialog", "nonmachinable"));
    ckbxNonmachinable->setAccessibleDescription(QCoreApplication::translate(
        "chooser::LetterDialog", "adds the nonmachinable surcharge to a letter posted in the USA"));
    // The posting country is fixed for the dialog's life, so this is set once; the booklet box
    // also depends on the destination, and update() sets it again.
    ckbxNonmachinable->setVisible(usa);

    // The rate a P stamp pays; the single-item rate otherwise.
    ckbxBooklet = new QCheckBox(
        QCoreApplication::translate("chooser::LetterDialog",
                                    "paid from a &booklet, coil or pane (the P stamp's rate)"),
        this);
    ckbxBooklet->setObjectName(QStringLiteral("ckbxBooklet"));
    ckbxBooklet->setChecked(true);
    ckbxBooklet->setAccessibleName(
        QCoreApplication::translate("chooser::LetterDialog", "booklet, coil or pane rate"));
    ckbxBooklet->setAccessibleDescription(QCoreApplication::translate(
        "chooser::LetterDialog",
        "for a standard letter within Canada: the booklet, coil or pane rate, or "
        "when not checked the single-item rate"));
    ckbxBooklet->setVisible(!usa);

    lblPostage = new QLabel(this);
    lblPostage->setObjectName(QStringLiteral("lblPostage"));
    lblPostage->setWordWrap(true);
    // postageText parts its lines with line breaks, which rich text would run together; plain text
    // also keeps a typed name from being read as markup.
    lblPostage->setTextFormat(Qt::PlainText);
    lblPostage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblPostage->setMinimumWidth(lblPostage->fontMetrics().averageCharWidth() * kResultChars);
    // Named by its text, which a screen reader reads, and told when it changes.
    lblPostage->setAccessibleDescription(tr("the letter's postage"));

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    buttons->button(QDialogButtonBox::Ok)
        ->setAccessibleDescription(QCoreApplication::translate(
            "chooser::LetterDialog", "puts the postage into postage needed"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QCoreApplication::translate("chooser::LetterDialog", "from"), from);
    form->addRow(QCoreApplication::translate("chooser::LetterDialog", "&to"), cbTo);
    form->addRow(QCoreApplication::translate("chooser::LetterDialog", "&weight"), spinWeight);
    form->addRow(QCoreApplication::translate("chooser::LetterDialog", "&unit"), cbUnit);
    form->addRow(QCoreApplication::translate("chooser::LetterDialog", "si&ze"), cbSize);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(ckbxNonmachinable);
    all->addWidget(ckbxBooklet);
    all->addWidget(lblPostage, 1);
    all->addWidget(buttons);
    // Never smaller than its contents, whatever the letter's text needs.
    all->setSizeConstraint(QLayout::SetMinimumSize);

    const QList<QWidget*> order{cbTo,
                                spinWeight,
                                cbUnit,
                                cbSize,
                                ckbxNonmachinable,
                                ckbxBooklet,
                                buttons->button(QDialogButtonBox::Ok),
                                buttons->button(QDialogButtonBox::Cancel)};
    // Each step links a widget to the one before it, so eight widgets take seven links. A hidden
    // check box keeps its place in the chain and is passed over.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    cbTo->setFocus(Qt::OtherFocusReason);
    cbTo->lineEdit()->selectAll();
    // An editable combo box receives the keys itself and passes them to its line edit, so the
    // filter sits on the box.
    cbTo->installEventFilter(this);

    // The fields are connected only after their starting values are set, so building the dialog
    // prices the letter once, in the call to update() below. This update() hides
    // QWidget::update(), so a repaint has to be asked for by the base class's name.
    connect(cbTo, &QComboBox::currentTextChanged, this, &LetterDialog::update);
    connect(spinWeight, &QDoubleSpinBox::valueChanged, this, &LetterDialog::update);
    connect(cbUnit, &QComboBox::currentIndexChanged, this, &LetterDialog::update);
    connect(cbSize, &QComboBox::currentIndexChanged, this, &LetterDialog::update);
    connect(ckbxNonmachinable, &QCheckBox::toggled, this, &LetterDialog::update);
    connect(ckbxBooklet, &QCheckBox::toggled, this, &LetterDialog::update);
    update();
    platform::rememberPlace(this, QStringLiteral("letter"));
}

// Reads the fields afresh at each call and keeps nothing, so it states the letter as the dialog
// shows it at that moment.
Letter LetterDialog::letter() const {
    Letter letter;
    letter.from = m_from;
    letter.to = cbTo->currentText().trimmed();
    // A known country takes the one spelling that update() compares with; any other name stays as
    // typed, without the spaces around it.
    if (const auto known = rates::postingCountry(letter.to))
        letter.to = *known;
    // Rounded, not cut: 1.005 times 1000 comes out just under 1005 in binary floating point, and
    // cutting it would give 1004 thousandths. The upper bound gives 100000000, well within range.
    letter.weight = Weight::fromThousandths(std::llround(spinWeight->value() * 1000),
                                            WeightUnit(cbUnit->currentData().toInt()));
    letter.item = Item(cbSize->currentData().toInt());
    // A hidden or greyed box keeps its check, so the choice is still there when the destination or
    // size is changed back.
    letter.booklet = ckbxBooklet->isChecked();
    letter.nonmachinable = m_from == u"USA" && ckbxNonmachinable->isChecked();
    letter.on = m_on;
    return letter;
}

// Runs at every change of a field. It prices the letter, shows the text, fits the label to it and
// lets OK be pressed only while there is a postage, so m_postage and the text always come from the
// same letter.
void LetterDialog::update() {
    const Letter stated = letter();
    m_postage = m_rates.postage(stated);
    const QString text = postageText(stated, m_postage, m_age);
    // An unchanged text is not announced again to a screen reader. When it does change, the label
    // is set first, since the event makes the reader ask for the new name.
    if (text != lblPostage->text()) {
        lblPostage->setText(text);
        QAccessibleEvent changed(lblPostage, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    // Has to come after setText, as the height is measured from the label's current text.
    fitResult();
    buttons->button(QDialogButtonBox::Ok)->setEnabled(m_postage.ok());
    // Only Canada's standard domestic letter has the two rates: a letter
    // abroad has no such choice to show, an oversize one has it greyed.
    ckbxBooklet->setVisible(m_from == u"Canada" && stated.to == u"Canada");
    ckbxBooklet->setEnabled(stated.item == Item::Letter);
}

void LetterDialog::fitResult() {
    // A layout's smallest size leaves out the height a wrapped text needs at
    // its width; held as the label's own minimum, the dialog grows to show it.
    const int width = std::max(lblPostage->width(), lblPostage->minimumWidth());
    // Measured at no less than the label's minimum width, since a narrower one would wrap into
    // more lines and hold too much height. A shorter text lowers the minimum again.
    lblPostage->setMinimumHeight(lblPostage->heightForWidth(width));
}

// A new width wraps the text anew. This does not go on without end: the height depends on the
// width alone, so a resize that only adds height measures the same minimum again.
void LetterDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitResult();
}

// Only watches the key and lets it through. The timer of zero runs once the box has handled the
// key, so a completion has by then been taken and priced, and OK's state is that of the new
// destination. With the dialog as its context, the call is dropped if the dialog is gone.
bool LetterDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbTo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The destination's field keeps an Enter that takes the completion it
        // shows, and its whole text, selected as the dialog opens, counts as
        // one: that Enter would change nothing the user sees. Once the field
        // has had the key, Enter answers OK as in every other field, unless
        // it already has.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QTimer::singleShot(0, this, [this] {
                QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
                // If the same Enter has already closed the dialog it is no longer visible, and a
                // second click is avoided; without a postage OK is disabled and Enter does
                // nothing.
                if (isVisible() && ok->isEnabled())
                    ok->click();
            });
    }
    return QDialog::eventFilter(watched, event);
}

// Puts the price into the field, with the text behind it as tip and accessible description, and
// leaves a watcher that clears both once the amount changes. It does not test the postage, so the
// caller must pass one that is ok().
void showLetterPostage(platform::SpinEdit* field, const Letter& letter, const Postage& postage,
                       const QString& age) {
    const double price = postage.price.toDouble();
    // Comes before the texts are set, because it can set off the watcher of an earlier call: going
    // from 1.44 to 2.61, that one sees an amount other than 1.44 and clears the tip, which is then
    // written anew below.
    field->setValue(price);
    const QString text = postageText(letter, postage, age);
    field->setToolTip(text);
    field->setAccessibleDescription(text);
    // Once the field holds another amount, the text no longer describes it.
    delete field->findChild<QObject*>(QString::fromLatin1(kWatchName), Qt::FindDirectChildrenOnly);
    auto* edit = field->findChild<QLineEdit*>();
    if (!edit)
        return;
    // The field owns the watcher, and the watcher is the connection's context, so deleting either
    // ends the connection.
    auto* watch = new QObject(field);
    watch->setObjectName(QString::fromLatin1(kWatchName));
    // Compares the amount, not the text, so an edit that leaves the value equal to the price keeps
    // the description.
    QObject::connect(edit, &QLineEdit::textChanged, watch, [field, watch, price] {
        if (field->FloatValue() == price)
            return;
        field->setToolTip(QString());
        field->setAccessibleDescription(QString());
        // Deleted later because its own connection is still running here. After that, typing the
        // old price again does not bring the description back.
        watch->deleteLater();
    });
}

} // namespace chooser
