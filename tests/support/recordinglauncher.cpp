#include "recordinglauncher.h"
