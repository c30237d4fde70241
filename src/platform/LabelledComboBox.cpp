/*
 * Gives site::LabelledComboBox its own accessibility interface, which reports the current text as
 * the value and offers opening the popup as an action. Constructing the first such box installs
 * the factory through which Qt obtains that interface.
 */
#include "platform/LabelledComboBox.h"

#include <QAccessibleWidget>
#include <QLineEdit>

namespace site {

namespace {

class AccessibleLabelledComboBox : public QAccessibleWidget
{
public:
    explicit AccessibleLabelledComboBox(QWidget *w) : QAccessibleWidget(w, QAccessible::ComboBox)
    {
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *combo = static_cast<const QComboBox *>(widget());
        // lineEdit() is null unless the box is editable, so it is used only after that check.
        if (t == QAccessible::Value)
            return combo->isEditable() ? combo->lineEdit()->text() : combo->currentText();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction())
            static_cast<QComboBox *>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface *labelledComboFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("site::LabelledComboBox") && object->isWidgetType())
        return new AccessibleLabelledComboBox(static_cast<QWidget *>(object));
    // Null tells Qt that this factory does not handle the class, so it goes on looking elsewhere.
    return nullptr;
}

} // namespace

LabelledComboBox::LabelledComboBox(QWidget *parent) : QComboBox(parent)
{
    // The static's initialiser runs once per process, so further boxes do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(labelledComboFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace site
