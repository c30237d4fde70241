#pragma once

#include "platform/SiteWindow.h"
#include "settings/SettingsValues.h"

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
    void onSaveClicked();    // 确认/ 保存
    void onRestoreClicked(); // 还原
    void onV318Clicked();    // v318

private:
    struct StoredLinks
    {
        QString mediaBaseUrl;
        QString dataServerHost;
    };

    void buildUi();
    void nameControls();
    void connectHandlers();
    void showWindow(const QString &name);
    void loadCatalogue();
    SettingsBoxes savedBoxes() const;
    // The settings file's fields in the boxes that write them.
    void showSettingsFile(const SettingsReading &file);
    StoredLinks saveCatalogue();
    // Saves the database's part; empty when it was saved, otherwise why it was not.
    QString saveDatabasePart();
    void storeDatabasePassword();
    bool resolveServerHost();
    void addStatus(const QString &line);

    AppContext &m_ctx;
    QLineEdit *m_serverHostBox = nullptr;
    QLabel *m_resolvedAddressLabel = nullptr;
    QComboBox *m_playSourceBox = nullptr;
    QLineEdit *m_currentPlaySourceBox = nullptr;
    QLineEdit *m_uploadAddressBox = nullptr;
    QLineEdit *m_loginNameBox = nullptr;
    QLineEdit *m_dataServerHostBox = nullptr;
    QLineEdit *m_mediaBaseUrlBox = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_clearServerHostButton = nullptr;
    // The rows of the upload address, the login name and the data server host each have a clear
    // and a restore button.
    std::array<QPushButton *, 3> m_clearButtons{};
    std::array<QPushButton *, 3> m_restoreButtons{};
    QPushButton *m_tunnelButton = nullptr;
    QPushButton *m_officePageButton = nullptr;
    QPushButton *m_remoteDesktopButton = nullptr;
    QPushButton *m_v318Button = nullptr;
    QPushButton *m_columnsButton = nullptr;
    // Load read every database value into the boxes.
    bool m_catalogueLoaded = false;
};

} // namespace site
