// SpinEdit: a decimal spin edit with an attached label.
#include "spin_edit.h"

#include "decimal_text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// How many decimals a number's text shows ("1.23" has 2, "2" has 0).
int decimalsOf(const QString& text, const QLocale& locale) {
    qsizetype at = text.indexOf(locale.decimalPoint());
    if (at < 0)
        at = text.indexOf(u'.');
    if (at < 0)
        return 0;
    int n = 0;
    for (qsizetype i = at + 1; i < text.size() && text[i].isDigit(); ++i)
        ++n;
    return n;
}

QString withoutAccessKey(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent), m_label(new QLabel(parent)) {
    setAlignment(Qt::AlignCenter);
    setAccelerated(false);
    m_label->setBuddy(this);
    m_label->setVisible(parent != nullptr);
}

SpinEdit::~SpinEdit() {
    delete m_label.data();
}

double SpinEdit::FloatValue() const {
    return ReadDecimal(lineEdit()->text(), locale()).value_or(0.0);
}

double SpinEdit::Value() const {
    return FloatValue();
}

void SpinEdit::setValue(double value) {
    writeValue(value);
}

QString SpinEdit::LabelCaption() const {
    return m_label ? m_label->text() : QString();
}

void SpinEdit::setLabelCaption(const QString& caption) {
    if (!m_label)
        return;
    m_label->setText(caption);
    setAccessibleName(withoutAccessKey(caption));
    placeLabel();
}

QFont SpinEdit::LabelFont() const {
    return m_label ? m_label->font() : font();
}

void SpinEdit::setLabelFont(const QFont& font) {
    if (!m_label)
        return;
    m_label->setFont(font);
    placeLabel();
}

int SpinEdit::LabelFontHeight() const {
    return m_label ? m_label->property("fontHeight").toInt() : 0;
}

void SpinEdit::setLabelFontHeight(int pixels) {
    if (!m_label)
        return;
    // The form's loader sizes every font named this way, the label's with the rest.
    m_label->setProperty("fontHeight", pixels > 0 ? QVariant(pixels) : QVariant());
}

void SpinEdit::setLabelSpacing(int pixels) {
    m_labelSpacing = pixels;
    placeLabel();
}

double SpinEdit::bounded(double value) const {
    return std::clamp(value, m_min, m_max);
}

void SpinEdit::writeValue(double value) {
    lineEdit()->setText(ShortestDecimal(value, locale()));
}

void SpinEdit::applyBounds() {
    const QString text = lineEdit()->text();
    if (text.trimmed().isEmpty())
        return;
    const std::optional<double> v = ReadDecimal(text, locale());
    writeValue(v ? bounded(*v) : m_min);
}

void SpinEdit::setBoundedValue(double value) {
    writeValue(bounded(value));
}

void SpinEdit::stepBy(int steps) {
    stepByAmount(steps * m_increment);
}

void SpinEdit::stepByAmount(double amount) {
    const QString text = lineEdit()->text();
    const double start = ReadDecimal(text, locale()).value_or(0.0);
    // Round to the decimals the value and the step show, so that 1.23 + 0.01
    // reads 1.24 and not the binary sum's 1.2400000000000002.
    const QLocale c = QLocale::c();
    const int decimals = std::min(
        15, std::max(decimalsOf(text, locale()), decimalsOf(ShortestDecimal(amount, c), c)));
    const double scale = std::pow(10.0, decimals);
    const double next = std::round((start + amount) * scale) / scale;
    writeValue(bounded(next));
    lineEdit()->selectAll();
}

void SpinEdit::fixup(QString&) const {
    // Out-of-bounds and unreadable text are corrected on a step or on losing
    // the focus, and an empty field is allowed; nothing to do while typing.
}

QValidator::State SpinEdit::validate(QString& input, int&) const {
    const QString text = input.trimmed();
    if (text.isEmpty() || ReadDecimal(text, locale()))
        return QValidator::Acceptable;
    // What a number can begin with: a sign, a separator, or both.
    const QString sep = locale().decimalPoint();
    QString rest = text;
    if (rest.startsWith(u'-') || rest.startsWith(u'+') || rest.startsWith(locale().negativeSign()))
        rest = rest.mid(1);
    if (rest.isEmpty() || rest == sep || rest == QStringLiteral("."))
        return QValidator::Intermediate;
    return QValidator::Invalid;
}

void SpinEdit::scaleLayout(double factor) {
    m_labelSpacing = int(std::lround(m_labelSpacing * factor));
    placeLabel();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    if (isReadOnly())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    if (!isReadOnly() && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        stepByAmount(event->key() == Qt::Key_PageUp ? m_pageIncrement : -m_pageIncrement);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        applyBounds();
        event->accept();
        emit returnPressed();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    applyBounds();
    QAbstractSpinBox::focusOutEvent(event);
}

void SpinEdit::moveEvent(QMoveEvent* event) {
    QAbstractSpinBox::moveEvent(event);
    placeLabel();
}

void SpinEdit::resizeEvent(QResizeEvent* event) {
    QAbstractSpinBox::resizeEvent(event);
    placeLabel();
}

void SpinEdit::changeEvent(QEvent* event) {
    QAbstractSpinBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_label)
        m_label->setEnabled(isEnabled());
}

void SpinEdit::showEvent(QShowEvent* event) {
    QAbstractSpinBox::showEvent(event);
    if (m_label && m_label->parentWidget()) {
        placeLabel();
        m_label->show();
    }
}

void SpinEdit::hideEvent(QHideEvent* event) {
    QAbstractSpinBox::hideEvent(event);
    if (m_label && isHidden())
        m_label->hide();
}

bool SpinEdit::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange && m_label) {
        // The label lives beside the field, so it moves to the field's new parent.
        m_label->setParent(parentWidget());
        m_label->setVisible(parentWidget() && isVisible());
        placeLabel();
    }
    return QAbstractSpinBox::event(event);
}

void SpinEdit::placeLabel() {
    if (!m_label)
        return;
    m_label->adjustSize();
    const QRect field = geometry();
    m_label->move(field.left() - m_labelSpacing - m_label->width(),
                  field.top() + (field.height() - m_label->height()) / 2);
}

} // namespace platform
