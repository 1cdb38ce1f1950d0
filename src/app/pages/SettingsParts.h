// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class CookieSignIn;
class FileService;
class StorageService;
class ToolLocator;
class ToolUpdateFlow;

// What the Setting page works with, given to it whole.
struct SettingsParts
{
    std::shared_ptr<StorageService> storage;
    ToolUpdateFlow &toolUpdates;
    FileService &files;
    std::shared_ptr<CookieSignIn> signIn;
    ToolLocator &tools;
};
