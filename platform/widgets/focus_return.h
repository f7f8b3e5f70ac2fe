// FocusReturn: when a modal window of the program closes, the window it was
// opened over takes the keyboard again. Qt asks the window manager to do
// that, and most do; one that leaves no window of the program active (as
// openbox now and then does) would leave the user's next keystroke going
// nowhere, so the owner asks for the focus itself when nothing has it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

class FocusReturn : public QObject {
public:
    // Watches every modal window of the application for as long as `fallback`
    // lives; a modal window without an owner hands the focus to `fallback`.
    explicit FocusReturn(QWidget* fallback);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_fallback;
};

} // namespace platform
