// The question before a use, with the use's note.
#include "use_confirmation.h"

#include "confirm.h"
#include "error_reporting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStringListModel>
#include <QStyle>
#include <memory>

namespace chooser {

namespace {

UseConfirmHandler& handler() {
    static UseConfirmHandler h;
    return h;
}

// Where an earlier version kept the last note given; it is read no more,
// and a recipient left there goes at the next use.
void forgetRememberedNote() {
    QSettings settings(QStringLiteral("ombrix"), QStringLiteral("ombrix"));
    if (settings.contains(QStringLiteral("use/note")))
        settings.remove(QStringLiteral("use/note"));
}

// Enter while the completions show and none is chosen answers the question,
// as Enter in the field does; with one chosen it takes that note first, as a
// list of completions does.
class EnterAnswers : public QObject {
public:
    EnterAnswers(QDialog* dialog, QAbstractItemView* popup)
        : QObject(dialog), m_dialog(dialog), m_popup(popup) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_popup && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                !m_popup->currentIndex().isValid()) {
                m_popup->hide();
                m_dialog->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* m_dialog;
    QAbstractItemView* m_popup;
};

bool plainQuestionAnswered() {
    platform::ConfirmHandler plain = platform::setConfirmHandler({});
    const bool answered = bool(plain);
    platform::setConfirmHandler(std::move(plain));
    return answered;
}

} // namespace

UseConfirmHandler setUseConfirmHandler(UseConfirmHandler h) {
    UseConfirmHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

QDialog* makeUseDialog(const QString& question, const QStringList& earlier, QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(platform::applicationTitle());
    auto* grid = new QGridLayout(dialog);
    auto* icon = new QLabel(dialog);
    const int size = dialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog);
    icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(size));
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    auto* text = new QLabel(question, dialog);
    text->setObjectName(QStringLiteral("lblUseQuestion"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(text, 0, 1);
    auto* label = new QLabel(
        QCoreApplication::translate("UseConfirmation", "&Note (purpose or recipient), if any:"),
        dialog);
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QStringLiteral("editUseNote"));
    edit->setAccessibleName(QCoreApplication::translate("UseConfirmation", "note"));
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
    // The notes as given, the latest first: a household names the same
    // recipients again, however it first spelt them.
    auto* completer = new QCompleter(new QStringListModel(earlier, edit), edit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setModelSorting(QCompleter::UnsortedModel);
    edit->setCompleter(completer);
    completer->popup()->installEventFilter(new EnterAnswers(dialog, completer->popup()));
    label->setBuddy(edit);
    grid->addWidget(label, 1, 1);
    grid->addWidget(edit, 2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    grid->addWidget(buttons, 3, 0, 1, 2);
    // Typing at once gives the note; Enter answers OK, as in the plain question.
    edit->setFocus();
    return dialog;
}

std::optional<QString> confirmUse(const QString& question, QWidget* parent,
                                  const QStringList& earlier) {
    forgetRememberedNote();
    std::optional<QString> note;
    if (handler()) {
        note = handler()(question, earlier);
    } else if (plainQuestionAnswered()) {
        if (platform::confirm(question, parent))
            note = QString();
    } else {
        const std::unique_ptr<QDialog> dialog(
            makeUseDialog(question, earlier, parent ? parent : QApplication::activeWindow()));
        if (dialog->exec() == QDialog::Accepted)
            note = dialog->findChild<QLineEdit*>(QStringLiteral("editUseNote"))->text();
    }
    if (note)
        note = note->trimmed();
    return note;
}

} // namespace chooser
