#pragma once

class QToolBox;

// Makes every caption of the navigation bar readable whole: long captions are broken
// into lines at blanks, the bar is made as wide as its longest word needs, and its
// groups scroll only up and down.
void FitNavigationBar(QToolBox &bar);
