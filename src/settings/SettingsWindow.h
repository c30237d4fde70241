#pragma once

#include "platform/SiteWindow.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace site {

class AppContext;

// The system settings window `sys`: shows and changes the settings file and the catalogue's
// settings row and stored links, and launches a few tools.
class SettingsWindow : public SiteWindow
{
    Q_OBJECT
public:
    explicit SettingsWindow(AppContext &ctx, QWidget *parent = nullptr);

    void load() override;

    // Handlers, named after their events.
    void onCommand1Clicked(); // 确认/ 保存
    void onCommand3Clicked(); // 还原
    void onCommand8Clicked(); // v318

private:
    struct StoredLinks
    {
        QString mediaBaseUrl;
        QString dataServerHost;
    };

    void buildUi();
    void connectHandlers();
    void showWindow(const QString &name);
    void loadCatalogue();
    void applySettingsFields(const QStringList &fields, bool onSave, bool withMedia);
    StoredLinks saveCatalogue();
    // Saves the database's part; empty when it was saved, otherwise why it was not.
    QString saveDatabasePart();
    void storeDatabasePassword();
    bool resolveServerHost();
    void addStatus(const QString &line);

    AppContext &m_ctx;
    QLineEdit *m_fwq = nullptr;
    QLabel *m_label8 = nullptr;
    QComboBox *m_text3 = nullptr;
    QLineEdit *m_text1 = nullptr;
    QLineEdit *m_text5 = nullptr;
    QLineEdit *m_text13 = nullptr;
    QLineEdit *m_text2 = nullptr;
    QLineEdit *m_text9 = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command4 = nullptr;
    std::array<QPushButton *, 3> m_command2{}; // Command2(2) to Command2(4)
    std::array<QPushButton *, 3> m_command3{}; // Command3(2) to Command3(4)
    QPushButton *m_command5 = nullptr;
    QPushButton *m_command6 = nullptr;
    QPushButton *m_command7 = nullptr;
    QPushButton *m_command8 = nullptr;
    QPushButton *m_command9 = nullptr;
    // Load read every database value into the boxes.
    bool m_catalogueLoaded = false;
};

} // namespace site
