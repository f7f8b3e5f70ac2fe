// SpinEdit: a decimal spin edit with an attached label.
//
// The text is the value: it is written in its shortest decimal form with the
// user's decimal separator, may be emptied, and FloatValue() reads it (0 when
// it is empty or no number). A step (buttons, wheel, Up/Down, Page Up/Page
// Down) and losing the focus bring the value into [MinValue, MaxValue] and
// rewrite the text; text that is no number becomes MinValue; an empty field
// stays empty when it loses the focus.
//
// The label stands left of the field, centred on its height, `LabelSpacing`
// pixels away, and follows the field when it moves. It names the field for
// assistive tools, which read the value and the bounds as a spin box's; its
// access key, if the caption has one, takes the focus to the field.
#pragma once

#include "form_layout.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QPointer>

namespace platform {

class SpinEdit : public QAbstractSpinBox, public LayoutScalable {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(double Increment READ Increment WRITE setIncrement)
    Q_PROPERTY(double PageIncrement READ PageIncrement WRITE setPageIncrement)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(QString LabelCaption READ LabelCaption WRITE setLabelCaption)
    Q_PROPERTY(QFont LabelFont READ LabelFont WRITE setLabelFont)
    Q_PROPERTY(int LabelFontHeight READ LabelFontHeight WRITE setLabelFontHeight)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE setLabelSpacing)
    // The names assistive tools read a spin box's value and bounds by.
    Q_PROPERTY(double value READ FloatValue WRITE setBoundedValue STORED false DESIGNABLE false)
    Q_PROPERTY(double minimum READ MinValue STORED false DESIGNABLE false)
    Q_PROPERTY(double maximum READ MaxValue STORED false DESIGNABLE false)
    Q_PROPERTY(double stepSize READ Increment STORED false DESIGNABLE false)

public:
    explicit SpinEdit(QWidget* parent = nullptr);
    ~SpinEdit() override;

    // The text read as a decimal number; 0 when it is empty or no number.
    double FloatValue() const;

    // The value the text stands for, as FloatValue: not brought into the
    // bounds (a step starts from it; the bounds apply to the step's result).
    double Value() const;
    void setValue(double value);

    double Increment() const { return m_increment; }
    void setIncrement(double step) { m_increment = step; }
    double PageIncrement() const { return m_pageIncrement; }
    void setPageIncrement(double step) { m_pageIncrement = step; }
    double MinValue() const { return m_min; }
    void setMinValue(double value) { m_min = value; }
    double MaxValue() const { return m_max; }
    void setMaxValue(double value) { m_max = value; }

    QLabel* label() const { return m_label.data(); }
    QString LabelCaption() const;
    void setLabelCaption(const QString& caption);
    QFont LabelFont() const;
    void setLabelFont(const QFont& font);
    // Character height of the label's font in stored-layout pixels (0: the parent's).
    int LabelFontHeight() const;
    void setLabelFontHeight(int pixels);
    int LabelSpacing() const { return m_labelSpacing; }
    void setLabelSpacing(int pixels);

    // Brings the text into the bounds now, as a step or losing the focus does.
    void applyBounds();
    // Writes the value brought into the bounds.
    void setBoundedValue(double value);

signals:
    // Enter or Return in the field, once the text is brought into the bounds
    // as when the field loses the focus.
    void returnPressed();

public:
    void stepBy(int steps) override;
    void fixup(QString& input) const override;
    QValidator::State validate(QString& input, int& pos) const override;

    void scaleLayout(double factor) override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void stepByAmount(double amount);
    double bounded(double value) const;
    void writeValue(double value);
    void placeLabel();

    QPointer<QLabel> m_label;
    double m_increment = 1;
    double m_pageIncrement = 10;
    double m_min = 0;
    double m_max = 100;
    int m_labelSpacing = 8;
};

} // namespace platform
