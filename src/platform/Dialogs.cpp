/*
 * Shows the program's modal boxes with Qt widgets and turns what the user does into plain return
 * values. Each box is parented to the active window, takes its caption through titleOr, and blocks
 * the caller until it closes. A cancelled box comes back as Answer::Cancel, as std::nullopt, or as
 * a ScriptBoxAnswer whose accepted is false. Messages, prompts and page texts are set to plain
 * text before they are shown, so markup in them appears literally.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>

namespace site {

QtDialogs::QtDialogs(QString programTitle) : m_programTitle(std::move(programTitle)) {}

QString QtDialogs::titleOr(const QString &title) const
{
    return title.isEmpty() ? m_programTitle : title;
}

void QtDialogs::message(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::NoIcon, titleOr(title), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    // QMessageBox guesses the format by default, so a text that looks like HTML would otherwise be
    // rendered as HTML.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

Dialogs::Answer QtDialogs::question(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Question, titleOr(title), text,
                    QMessageBox::Ok | QMessageBox::Cancel, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Escape and the window's close button count as Cancel too, because QMessageBox uses its
    // Cancel button as the escape button.
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

std::optional<QString> QtDialogs::input(const QString &prompt, const QString &title, bool masked)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(titleOr(title));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    // The dialog's own label would read the prompt as markup: it is made empty, set to plain
    // text, and only then given the prompt.
    dialog.setLabelText(QString());
    // Only labels that already exist are found here, so the loop has to come after the first
    // setLabelText.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    dialog.setLabelText(prompt);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // An empty entry confirmed with OK is an empty string, which callers can tell from the nullopt
    // of Cancel.
    return dialog.textValue();
}

namespace {

// The open box's filters for what a page accepts: ".ext" patterns and MIME types (with their
// own patterns), and every file besides, since pages' lists are hints.
QStringList filtersFor(const QStringList &accepted)
{
    QStringList patterns;
    const QMimeDatabase types;
    for (const QString &a : accepted) {
        const QString item = a.trimmed().toLower();
        if (item.startsWith(QLatin1Char('.'))) {
            // " .JPG" has been trimmed and lowered by now and becomes "*.jpg".
            patterns << QLatin1Char('*') + item;
        } else if (item.endsWith(QLatin1String("/*"))) {
            const QString group = item.chopped(1);
            for (const QMimeType &t : types.allMimeTypes()) {
                if (t.name().startsWith(group)) patterns << t.globPatterns();
            }
        } else if (const QMimeType t = types.mimeTypeForName(item); t.isValid()) {
            patterns << t.globPatterns();
        }
    }
    // Entries can overlap: ".jpg" together with "image/jpeg" yields "*.jpg" twice.
    patterns.removeDuplicates();
    // The box opens with the first filter selected, so the page's own patterns go ahead of the
    // all-files entry.
    QStringList filters;
    if (!patterns.isEmpty())
        filters << QStringLiteral("网页要的文件 (%1)").arg(patterns.join(QLatin1Char(' ')));
    filters << QStringLiteral("所有文件 (*)");
    return filters;
}

} // namespace

std::optional<QString> QtDialogs::saveFile(const QString &title, const QString &suggestedPath)
{
    const QString path =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), titleOr(title), suggestedPath);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QStringList> QtDialogs::openFiles(const QString &title, const QString &folder,
                                                const FileChoice &choice)
{
    QWidget *parent = QApplication::activeWindow();
    QStringList files;
    switch (choice.mode) {
    case FileChoice::Mode::Folder:
        // A folder box takes no name filters, so choice.accepted plays no part in this mode.
        files << QFileDialog::getExistingDirectory(parent, titleOr(title), folder);
        break;
    case FileChoice::Mode::Several:
        // Qt splits the joined string back into separate filters at ";;".
        files = QFileDialog::getOpenFileNames(
            parent, titleOr(title), folder, filtersFor(choice.accepted).join(QStringLiteral(";;")));
        break;
    case FileChoice::Mode::One:
        files << QFileDialog::getOpenFileName(
            parent, titleOr(title), folder, filtersFor(choice.accepted).join(QStringLiteral(";;")));
        break;
    }
    // The folder and single-file calls return an empty string on Cancel, which leaves a list of
    // one empty entry. Removing it lets the check below cover all three modes.
    files.removeAll(QString());
    if (files.isEmpty()) return std::nullopt;
    return files;
}

// One box for the three kinds: the page's text as plain text under the page that asks, a text
// box for a prompt, the check box from the page's second box on.
ScriptBoxAnswer QtDialogs::scriptBox(const ScriptBox &box, const QString &title)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(titleOr(title));
    // The layout and the widgets belong to the dialog on the stack and are destroyed with it, so
    // their raw pointers are valid only inside this method.
    auto *layout = new QVBoxLayout(&dialog);
    auto *origin = new QLabel(QStringLiteral("%1 上的网页显示：").arg(box.origin), &dialog);
    origin->setTextFormat(Qt::PlainText);
    layout->addWidget(origin);
    auto *text = new QLabel(box.text, &dialog);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    // Stays null unless the box is a prompt; the null check after exec relies on that.
    QLineEdit *value = nullptr;
    if (box.kind == ScriptBox::Kind::Prompt) {
        value = new QLineEdit(box.defaultValue, &dialog);
        value->setAccessibleName(box.text);
        text->setBuddy(value);
        layout->addWidget(value);
    }
    QCheckBox *stop = nullptr;
    if (box.offersStop) {
        stop = new QCheckBox(QString::fromUtf8(ScriptBoxGate::kStopCaption), &dialog);
        layout->addWidget(stop);
    }
    // An alert has no Cancel button, but closing it with Escape still rejects the dialog and
    // leaves accepted false.
    auto *buttons = new QDialogButtonBox(box.kind == ScriptBox::Kind::Alert
                                             ? QDialogButtonBox::Ok
                                             : QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                         &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    ScriptBoxAnswer answer;
    answer.accepted = dialog.exec() == QDialog::Accepted;
    // The text and the check box are read whichever way the dialog closed: a cancelled prompt
    // still carries its text, and a page can be stopped by ticking the box and pressing Cancel.
    if (value) answer.value = value->text();
    answer.stopPage = stop && stop->isChecked();
    return answer;
}

} // namespace site
