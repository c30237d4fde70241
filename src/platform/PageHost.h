#pragma once

#include "platform/BrowserControl.h"

#include <memory>

class QWidget;

namespace site {

class Dialogs;

// A browser control for a window of the system: what a page asks of the user reaches the user
// through dialogs, with the window's caption as the boxes' title. Script boxes go through the
// control's gate; a download is saved only where the user says (the download folder offered
// first), with its progress and its end shown in a bar at the foot of the window (closing the
// window cancels what is still running); a page's file box gets the files the user picks.
std::unique_ptr<BrowserControl> createPageBrowser(QWidget *parent, Dialogs &dialogs);

// The folder the save box opens in: the user's download folder, else the home folder.
QString downloadFolder();

} // namespace site
