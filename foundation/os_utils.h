// Operating-system services: file names and paths, whole-file input and
// output, folders, the desktop, programs and shell services, and the
// command-line reader.
//
// "/" is the only separator; folder texts end in "/". "\" and ":" are
// ordinary characters of a name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QIODevice;

// ---------------------------------------------------------------------------
// File names and paths

// The name behind the last "/", without its extension (the text from its
// last "."): "/v/a.b.mp4" gives "a.b", ".cfg" the empty text.
std::string File_NameOnly(const std::string& path);
// The name behind the last "/", with its extension: "/v/a.mp4" gives "a.mp4".
std::string File_Name(const std::string& path);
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
// The same, where a name that `also_taken` names counts as taken too.
std::string File_UniqueName(const std::string& file_name,
                            const std::function<bool(const std::string& name)>& also_taken);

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
// The desktop. Every action on the desktop (opening, showing, trashing,
// deleting, powering off, starting programs, sounds) passes through one
// replaceable handler, so tests install a recorder instead of acting.

enum class desktop_verb {
    open,      // target: file, folder or web address, with its associated program (xdg-open)
    show,      // target: a file to show selected in the file manager; else its folder opens
    trash,     // target: moved to the trash
    remove,    // target: deleted for good
    power_off, // the computer (logind, else systemctl)
    start,     // target: a program started with `arguments`, not waited for
    run_wait,  // target: a program run with `arguments` until it ends
    // target: a sound file. A sound started earlier that still plays stops
    // first; the file then plays through the first of pw-play, paplay and
    // aplay found on PATH, without waiting. False when none is found or the
    // file is missing.
    play_sound,
    // target: "information", "warning", "error" or "question". Without a
    // GUI there is nothing to sound it with: the default handler does
    // nothing and answers false.
    beep,
};

struct desktop_action {
    desktop_verb verb = desktop_verb::open;
    std::string target;
    // One item per argument, handed to the program as they are: never split,
    // never seen by a shell.
    std::vector<std::string> arguments;
    // Working folder; empty: the caller's.
    std::string folder;
    // A wish only: the desktop decides how a new window shows.
    bool minimized = false;

    bool operator==(const desktop_action&) const = default;
};

// Whether the action was started (run_wait: ran to its end; trash and
// remove: done; play_sound: the player started).
using desktop_action_func = std::function<bool(const desktop_action&)>;
// An empty handler restores the default one.
void SetDesktopHandler(desktop_action_func handler);
bool Desktop_Action(const desktop_action& action);
// What the default handler does; a test's recorder may pass actions on to it.
bool Desktop_DefaultAction(const desktop_action& action);

// ---------------------------------------------------------------------------
// Programs

// Whether `path` names a regular file that this process may execute.
bool File_IsExecutable(const std::string& path);

// The full path of `name` found on PATH, or the empty text.
std::string FindOnPath(const std::string& name);

// Whether a process with this id runs (one of another user counts too).
bool Process_Exists(int64_t pid);

// What tells copies of the program apart, for the names of their files.
struct host_facts {
    // /etc/machine-id (else /var/lib/dbus/machine-id); empty when unknown.
    std::string machine_id;
    std::string host_name;
    // The process-id space's name, as /proc/self/ns/pid reads,
    // "pid:[4026531836]"; containers on one computer differ in it.
    std::string pid_space;
    // /proc/sys/kernel/random/boot_id; empty when unknown.
    std::string boot_id;
    // When this boot began, in seconds since 1970; 0 when unknown.
    int64_t boot_time = 0;

    bool operator==(const host_facts&) const = default;
};

// This process's facts, read once, or those a test set.
const host_facts& Process_HostFacts();
// The facts as read from the files under `root` ("" for this computer's
// own); the host name is always this computer's.
host_facts Process_ReadHostFacts(const std::string& root);
// For tests: facts that stand for this process's; none restores the read ones.
void Process_SetHostFacts(const host_facts* facts);

// 8 lowercase hexadecimal digits naming a computer and a process-id space,
// the same after a restart: a copy of the program on another computer, or
// in another container, gets another tag.
std::string Process_ComputerTagOf(const host_facts& facts);
// 8 lowercase hexadecimal digits naming one boot of a computer.
std::string Process_BootTagOf(const std::string& boot_id);
// The computer's tag and the boot's, joined by ".", of Process_HostFacts
// ("1f0c9a2e.7d3b0c44"): two processes get the same tag only when a process
// id means the same process to both.
std::string Process_HostTag();
// The single tag of a boot id, a host name and a process-id space that
// earlier versions put into their names.
std::string Process_HostTagOf(const std::string& boot_id, const std::string& host_name,
                              const std::string& pid_space);

// The signals that end a program politely (SIGTERM at logout, SIGINT,
// SIGHUP) as events of the event loop: `handler` runs with the signal's
// number on the thread that called this, the next time its event loop
// runs, instead of the program ending at once. Needs a QCoreApplication. An
// empty handler restores the default actions.
void Signals_OnTerminate(std::function<void(int signal)> handler);
// The last such signal received since Signals_OnTerminate, 0 for none.
int Signals_Received();
// After the program has tidied up: ends it as the signal received would
// have ended it, so that its parent learns why. Returns when none came.
void Signals_EndAsReceived();

// Starting programs and opening documents. `parameters` holds one item per
// argument; they are never joined into a command text.

// With `wait`: Process_RunWait, otherwise Shell_Open.
bool Shell_Execute(const std::string& file, const std::vector<std::string>& parameters, const std::string& folder,
                   bool minimized, bool wait);
// Without parameters: opens the file (or folder or web address) with its
// associated program. With parameters: starts the file as a program with
// them. Returns at once; true when started. A blank file starts nothing.
bool Shell_Open(const std::string& file, const std::vector<std::string>& parameters, const std::string& folder,
                bool minimized);
// Runs the program with the parameters and waits for its end, whatever its
// exit code. An empty working folder is the program's folder. A blank
// program without parameters is nothing to do (true); a blank program with
// parameters cannot be started (false).
bool Process_RunWait(const std::string& program, const std::vector<std::string>& parameters,
                     const std::string& folder, bool minimized);
// Opens a document or web address as given; a blank text does nothing.
void Shell_OpenDocument(const std::string& document);
// Shows an existing file selected in the file manager; otherwise opens the
// folder part of the path (so a deleted file still opens its folder). A
// blank path does nothing.
void Explorer_ShowFile(const std::string& path);

// Symbolic links are the shortcuts here. A name ending in ".lnk" (any letter
// case) also counts, so that such a file is looked at; it only resolves when
// it is a link.
bool File_IsShortcut(const std::string& file_name);
// The target of a symbolic link, followed through chains of links (a
// relative target counts from the link's folder). Any other name, and a link
// that cannot be read or that loops, comes back unchanged; never the empty
// text for a non-empty name.
std::string File_ResolveShortcut(const std::string& file_name);
// Deletes the file for good (`permanent`) or moves it to the trash. True
// only when nothing is left under the name afterwards; a blank name is
// nothing to do (true).
bool File_DeleteShell(const std::string& file_name, bool permanent);
// Asks the system to power off; a refusal goes unreported.
void Windows_PowerOff();

// ---------------------------------------------------------------------------
// Command-line reader over the program's arguments (argv). An item
// "--name" or "--name=value" is a switch (name characters: ASCII letters,
// digits, "_" and "#"); every other item, "/" and paths beginning with it
// included, is a plain value. A malformed item (an empty or blank one, a
// switch without a name, or with other characters after its name) is
// skipped, and reading goes on behind it.

struct cmdline_rec {
    std::vector<std::string> items; // argv, the program first
    size_t position = 0;            // index of the next item to read
    std::string program_path;
    bool has_arguments = false;     // whether some non-blank item follows the program
    std::string switch_name;        // of the item read last, when a switch
    std::string value;              // of the item read last

    // Fills the record from argv and rewinds it to the first argument.
    void Init(const std::vector<std::string>& argv);
    // From QCoreApplication::arguments(), which no longer hold the options
    // that Qt consumed; an empty list before the application object exists.
    void Init();
    // Reads the next item into switch name and value; false at the end.
    bool Next();
};

// The process's reader; the program fills it with Init() once its
// application object exists.
extern cmdline_rec cmd_line;
