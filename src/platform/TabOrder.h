#pragma once

class QWidget;

namespace site {

// Sets the Tab order of a window's controls to the order of its layouts: each layout's items in
// turn (a grid layout row by row), nested layouts and the layouts of child widgets where they
// stand, the pages of a tab widget one after the other. Controls outside any layout keep their
// place after the others.
void setTabOrderByLayout(QWidget *window);

} // namespace site
