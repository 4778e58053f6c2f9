// Operating-system services: file names and paths, whole-file input and
// output, folders, and the search for programs on PATH.
//
// "/" is the only separator; folder texts end in "/". "\" and ":" are
// ordinary characters of a name.
#pragma once

#include <cstdint>
#include <string>

class QIODevice;

// ---------------------------------------------------------------------------
// File names and paths

// The name behind the last "/", without its extension (the text from its
// last "."): "/v/a.b.mp4" gives "a.b", ".cfg" the empty text.
std::string File_NameOnly(const std::string& path);
// Folder (up to and including the last "/"), name and extension with its dot.
void File_Split(const std::string& path, std::string& folder, std::string& name, std::string& ext);
// Replaces the extension (or adds one); an empty extension removes it.
std::string File_ChangeExt(const std::string& path, const std::string& ext);

// The whole file as bytes; empty for a missing or empty file, one of 64 MiB
// or more, or a failed read. With `catch_errors` clear an exception reaches
// the caller; set, it is reported without a box and the result is empty.
std::string File_Load(const std::string& file_name, bool catch_errors);
// Writes the whole file through a temporary file in the same folder that
// replaces the old one only once it is complete, so a failed write leaves
// the old file as it was. Missing folders are created; a relative folder
// never is. A read-only file is saved over. An empty text deletes the file
// instead; the result says whether it was deleted.
bool File_Save(const std::string& file_name, const std::string& data, bool catch_errors);
bool File_Save(const std::string& file_name, const void* buffer, int32_t count, bool catch_errors);

// Test seam: File_Save hands its bytes to this writer, which returns the
// number it wrote or -1. nullptr restores the plain write.
using save_writer_func = int64_t (*)(QIODevice& file, const char* data, int64_t count);
void SetSaveWriter(save_writer_func writer);

// `file_name`, or when anything exists under it (a file, a folder, a
// dangling symbolic link) the first free folder + name + "_" + n + extension
// for n = 2, 3, ...
std::string File_UniqueName(const std::string& file_name);

// The trimmed path without one trailing "/" ("/" and "//" stay).
std::string Path_ExcludeBackslash(const std::string& path);
// Whether some byte is above 127.
bool Str_HasHighChars(const std::string& text);
// There is no short form of a path here: both give the absolute path, so
// that the converter never reads a relative name such as "a:b.mp4" as a
// protocol. The empty text stays empty.
std::string Path_Short(const std::string& path);
std::string Path_ForCmdLine(const std::string& path);

// ---------------------------------------------------------------------------
// Folders. A folder text that is not absolute counts as missing: it never
// exists, never resolves and is never created relative to the current folder.

bool Folder_Exists(const std::string& path);
// Creates the folder with its missing parents; whether it exists afterwards.
bool Folder_Force(const std::string& path);
// Opens the folder in the file manager (through the desktop entry point);
// a blank text does nothing.
void Folder_Open(const std::string& folder);
// The trimmed preferred folder, else the trimmed fall-back, else the
// documents folder, ending in "/". A missing one is created (`create` set)
// or replaced by its nearest existing parent. The empty text when nothing
// usable remains.
std::string Folder_Resolve(const std::string& preferred, const std::string& fallback, bool create);
// The path when it is a folder, else its nearest existing parent, else the
// documents folder.
std::string Folder_NearestExisting(const std::string& path);
// "/" for an absolute path, else the empty text.
std::string Path_Root(const std::string& path);
// The parent folder ending in "/"; the root's parent is the root.
std::string Path_Parent(const std::string& path);

// The folder of the running program file, ending in "/".
std::string Folder_App();

// The user's shell folders, ending in "/", or the empty text.
constexpr int32_t CSIDL_PERSONAL = 5;
constexpr int32_t CSIDL_APPDATA = 26;
// CSIDL_PERSONAL: the documents folder when it exists, else the home folder.
// CSIDL_APPDATA: $XDG_CONFIG_HOME when it is absolute, else ~/.config.
// Any other number: the empty text.
std::string GetFolder_Shell(int32_t csidl);
std::string Folder_Documents();
std::string Folder_AppData();

// ---------------------------------------------------------------------------
// The desktop. Every action on the desktop passes through one replaceable
// handler, so tests install a recorder. Verb "open": open the target with
// its associated program.

using desktop_action_func = bool (*)(const std::string& verb, const std::string& target);
void SetDesktopHandler(desktop_action_func handler);
bool Desktop_Action(const std::string& verb, const std::string& target);

// ---------------------------------------------------------------------------
// Programs

// Whether `path` names a regular file that this process may execute.
bool File_IsExecutable(const std::string& path);

// The full path of `name` found on PATH, or the empty text.
std::string FindOnPath(const std::string& name);
