#pragma once

#include <QString>

// Where the configuration lives. Folder texts end with "/".
//
// The shipped "Config" folder lies next to the program. The base folder is the program folder
// when it can be written; otherwise a per-user data folder takes its place and receives a fresh
// copy of the shipped "Config" tree on every start (files it alone holds stay). User copies of
// the overlay files lie directly in the base folder. Start-up passes GetModuleFolder() and
// GetUserDataFolder() (path_utils.h).

// Copies "<programFolder>/Config" over "<dataFolder>/Config", replacing files of the same name and
// keeping files only the data folder holds; every copy is writable by its owner.
void CopyShippedConfig(const QString &programFolder, const QString &dataFolder);

// Chooses the base folder as described above, copying "Config" when the data folder is taken.
// When neither folder can be written the program folder stays the base, so that the shipped
// files are still read. Never writes into the program's "Config" folder.
QString ChooseBaseFolder(const QString &programFolder, const QString &dataFolder);
