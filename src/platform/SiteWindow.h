#pragma once

#include <QWidget>

namespace site {

// A top-level window of the system. load() is the window's Load handler: the registry runs it
// each time the window is built, before it is shown; a failure there is thrown to the opener.
class SiteWindow : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void load() {}
};

} // namespace site
