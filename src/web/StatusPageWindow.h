#pragma once

#include "web/PageWindow.h"

namespace site {

// `oa2`: the web server's status page, always maximised.
class StatusPageWindow : public PageWindow
{
    Q_OBJECT
public:
    explicit StatusPageWindow(AppContext &ctx, QWidget *parent = nullptr);
    void load() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void keepMaximised();
    QString caption() const;
};

} // namespace site
