#pragma once

#include <QWidget>

namespace site {

// A top-level window of the system. load() is the window's Load handler: the registry runs it
// each time the window is built, before it is shown; a failure there is thrown to the opener.
// Where Load goes on after load() returned (its lists are read off the interface thread), a
// later failure is told by loadFailed, and the opener treats it as it treats one thrown.
class SiteWindow : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void load() {}

signals:
    void loadFailed(const QString &why);
};

} // namespace site
