#pragma once
// The texts the user reads, looked up by text id in the current language's
// file "<program folder>\language\<language id>.lan" (an INI file in UTF-16 LE
// with a byte-order mark; TextIds.h names every text the windows use).
//
// Sections: "KB.DIALOG" (nearly every text), "OEM" (text 1, the frame
// caption), "CAPTION" (text 2, the settings page caption) and "LAN" (the
// update progress dialog).
//
// Threads: GetLanguageText reads the language id on every call, and the file
// whenever it changed (its size or time of last change): the texts read from
// a file are kept until then (the built-in English texts are constant); the
// UI thread and the worker both call it.
#include <atomic>
#include <initializer_list>

#include "CString.h"

// The language id of the user interface (2052, 1033 or 1028 once start-up has
// chosen it). Start-up sets it from config.xml and the registry; the settings
// page replaces it when the user picks another language.
extern std::atomic<int> CurrentLanguageId;

// "<program folder>\language\<language id>.lan", or the file of that name in
// the folder SetLanguageFolder chose.
CString LanguageFilePath(int languageId);
// Reads the language files from another folder (ending in a backslash; null
// or empty: the program's own again). For tests that hand the program
// language files of their own, damaged ones too.
void SetLanguageFolder(const wchar_t* folder);

// The text of id in section of the current language's file. A file that is
// missing, empty, damaged (or past 1 MB), or that lacks the text or leaves it
// empty, gives the English file's text instead, and failing that the English
// text the program carries inside it (written at build time from
// data/language/1033.lan.txt): a text the program knows is never empty.
// Empty only for an id and section no English text has. At most 259
// characters come back (a longer value is cut).
CString GetLanguageText(int id, const wchar_t* section = L"KB.DIALOG");

// The English text the program carries for id in section (empty when none).
CString BuiltInEnglishText(int id, const wchar_t* section = L"KB.DIALOG");

// Puts values into a language text, which is never used as a format: each
// %s or %d (also %ls, %u, %i) takes the next value, in order; a place past
// the last value, and every other %, stays as written. A translator's %n or
// an extra %s cannot make the program read or write what it should not.
CString FillLanguageText(const CString& text, std::initializer_list<CString> values);

// Makes the library font one that has the language's characters: the library's
// own face (Roboto) has no Chinese, so for 2052 and 1028 the first installed
// face of a list of Chinese faces is used (the system's on Windows); every other
// language, or no Chinese face at all, gives the library's own face back.
// Returns the face now in use. UI thread; needs GDI+ started.
CString UseFontForLanguage(int languageId);
