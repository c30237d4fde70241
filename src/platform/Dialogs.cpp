#include "platform/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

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
    box.exec();
}

Dialogs::Answer QtDialogs::question(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Question, titleOr(title), text,
                    QMessageBox::Ok | QMessageBox::Cancel, QApplication::activeWindow());
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

std::optional<QString> QtDialogs::input(const QString &prompt, const QString &title, bool masked)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), titleOr(title), prompt,
                              masked ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    if (!ok) return std::nullopt;
    return text;
}

} // namespace site
