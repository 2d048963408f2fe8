/*
 * Defines the global pointer and the special members, where Registry's header is included.
 */
#include "AppContext.h"

#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/registry.h"

#include <QDir>

TAppContext *AppContext = nullptr;

TAppContext::TAppContext() = default;
TAppContext::~TAppContext() = default;
