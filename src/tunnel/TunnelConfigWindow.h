#pragma once

#include "platform/SiteWindow.h"
#include "tunnel/FrpcIni.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace site {

class AppContext;

// c:\frpc.ini on this host.
FrpcIni tunnelConfigFile(const AppContext &ctx);
// 初始化 of both tunnel windows: deletes c:\frpc.ini when it exists, then says so.
void initialiseTunnelConfig(AppContext &ctx);

// The tunnel configuration window `sz`: the relay server, its token and six TCP forwardings,
// saved to and read back from c:\frpc.ini.
class TunnelConfigWindow : public SiteWindow
{
    Q_OBJECT
public:
    explicit TunnelConfigWindow(AppContext &ctx, QWidget *parent = nullptr);

    void load() override;

    void onSaveClicked();       // 保存
    void onInitialiseClicked(); // 初始化

    // The box of value i (Text1, Text2, Text3, then Text5(0..17)).
    QLineEdit *box(int index) const { return m_boxes.at(index); }
    // Box i of the six forwarding groups: local address, local port, remote port each.
    QLineEdit *forwardingBox(int index) const { return box(FrpcValues::kFirstGroupValue + index); }
    FrpcValues values() const;
    // How a message names the box of value i: its frame, if any, and its label.
    QString boxName(int index) const;

private:
    void buildUi();
    void nameControls();
    void readBack();

    AppContext &m_ctx;
    std::array<QLineEdit *, FrpcValues::kCount> m_boxes{};
    std::array<QLabel *, FrpcValues::kCount> m_labels{};
    std::array<QGroupBox *, FrpcValues::kGroups> m_frames{};
    QGroupBox *m_helpFrame = nullptr;
    QLabel *m_helpLabel = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_initialiseButton = nullptr;
};

} // namespace site
