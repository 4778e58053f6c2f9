/*
 * Wraps Linux file, folder, desktop, process, signal and command-line services behind plain string
 * functions. Saves go through SaveBuffer, which writes a QSaveFile through a replaceable writer.
 * Desktop requests are packed into a desktop_action and routed by Desktop_Action, either to an
 * installed handler or to the default, which uses D-Bus, xdg-open, QProcess or QFile. Host facts
 * are read once and hashed into short tags unless a test copy is set. Termination signals reach
 * the event loop through a self-pipe watched by a QSocketNotifier. cmd_line walks the arguments
 * after Init.
 */
#include "os_utils.h"

#include "Basic.h"
#include "string_utils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// File_Load returns empty for files of this size (64 MiB) or larger.
constexpr int64_t kLoadLimit = 64 * 1024 * 1024;

// Set by SetSaveWriter; when non-null, SaveBuffer writes through it instead of PlainWrite. Any
// return value other than the full count cancels the save.
save_writer_func g_save_writer = nullptr;

QString ToQ(const std::string& text) { return QString::fromStdString(text); }

// Index behind the last "/", 0 when there is none.
size_t NameStart(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot, npos when the name has none.
size_t ExtStart(const std::string& path)
{
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, so "/a.d/file" has no extension. A name
    // that starts with a dot, as in "/a/.cfg", is all extension.
    return dot == std::string::npos || dot < NameStart(path) ? std::string::npos : dot;
}

// Anything at all under the name: a file, a folder, a dangling link.
bool NameTaken(const std::string& name)
{
    struct stat st {};
    // lstat does not follow links, so a link whose target is missing still counts as taken.
    return !name.empty() && ::lstat(name.c_str(), &st) == 0;
}

// Nothing left under the name: lstat says it does not exist. A name that
// cannot be looked at (a folder without search permission) is not known to
// be gone.
bool NameGone(const std::string& name)
{
    struct stat st {};
    // errno is read only after lstat has failed, so it belongs to that call.
    return ::lstat(name.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool IsSymlink(const std::string& name)
{
    struct stat st {};
    return !name.empty() && ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsNameChar(char c)
{
    return c == '#' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One argv item: a plain value, or "--name" / "--name=value". False for a
// malformed item, which leaves both parts empty.
bool ReadCmdItem(const std::string& item, std::string& name, std::string& value)
{
    if (TrimCtl(item).empty())
        return false;
    // An item that does not start with "--" is taken whole as the value, a single-dash "-x"
    // included.
    if (item.rfind("--", 0) != 0) {
        value = item;
        return true;
    }
    size_t end = 2;
    while (end < item.size() && IsNameChar(item[end]))
        ++end;
    // The name needs at least one name character and must end at the item's end or at '='. "--a=b"
    // gives name a and value b, "--a" gives an empty value, and "--=x" or "--a.b" is malformed.
    if (end == 2 || (end < item.size() && item[end] != '='))
        return false;
    name = item.substr(2, end - 2);
    if (end < item.size())
        value = item.substr(end + 1);
    return true;
}

std::string WithSlash(const std::string& folder) { return AppendCharIfMissing(folder, '/'); }

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

class FdGuard {
public:
    // Closes the descriptor when the scope ends, on any return or exception. Copying is deleted so
    // that no descriptor is closed twice.
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The writer used when none is installed; it returns the byte count reported by the device.
int64_t PlainWrite(QIODevice& file, const char* data, int64_t count) { return file.write(data, count); }

bool SaveBuffer(const std::string& file_name, const char* data, int32_t count)
{
    if (file_name.empty())
        return false;
    // The folder is made first. Folder_Force accepts only absolute paths, so a relative file name
    // such as "x.txt" fails here.
    if (!Folder_Force(file_name.substr(0, NameStart(file_name))))
        return false;
    // This check comes after the folder is made, so an empty save can still leave a new folder
    // behind.
    if (count <= 0 || data == nullptr)
        return false;

    // A read-only file is saved over all the same: it gets its owner's write
    // permission back, as clearing its attributes would. A failed save puts
    // the old mode back.
    struct stat st {};
    const bool had_file = ::stat(file_name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // Write permission is added only when this process cannot write the file and the owner-write
    // bit is clear. 07777 keeps the permission, setuid, setgid and sticky bits.
    const bool made_writable = had_file && ::access(file_name.c_str(), W_OK) != 0 && (st.st_mode & S_IWUSR) == 0 &&
                               ::chmod(file_name.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;

    // QSaveFile writes a temporary file and replaces the target only on commit, so the old content
    // survives any failure before that point.
    QSaveFile file(ToQ(file_name));
    bool ok = false;
    if (file.open(QIODevice::WriteOnly)) {
        const int64_t written = (g_save_writer ? g_save_writer : PlainWrite)(file, data, count);
        if (written == count) {
            ok = file.commit();
        } else {
            file.cancelWriting();
            file.commit(); // removes the temporary file and leaves the old one
        }
    }
    // Only a failed save restores the old mode; a successful one leaves the owner-write bit set.
    if (!ok && made_writable)
        ::chmod(file_name.c_str(), st.st_mode & 07777);
    return ok;
}

// The folder part of a path, so a file that cannot be shown still opens
// its folder.
std::string FolderPart(const std::string& path) { return path.substr(0, NameStart(path)); }

bool OpenWithDesktop(const std::string& target, const std::string& folder)
{
    // Returns whether xdg-open started, not whether it could open the target.
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{ToQ(target)}, ToQ(folder));
}

// The file manager's D-Bus service selects the file; no answer (no file
// manager, an error, a time-out) opens the folder instead.
bool ShowInFileManager(const desktop_action& action)
{
    constexpr int kAnswerTimeoutMs = 5000;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        const QString absolute = QFileInfo(ToQ(action.target)).absoluteFilePath();
        // ShowItems takes URIs, so the path is first made absolute and then encoded as a file URL.
        const QString uri = QString::fromUtf8(QUrl::fromLocalFile(absolute).toEncoded());
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // The second argument is the startup id, left empty.
        call << QStringList{uri} << QString();
        if (bus.call(call, QDBus::Block, kAnswerTimeoutMs).type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // With no folder in the action, the target's folder part is opened.
    const std::string folder = action.folder.empty() ? FolderPart(action.target) : action.folder;
    return !TrimCtl(folder).empty() && OpenWithDesktop(folder, std::string());
}

bool PowerOff()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
        call << false; // not interactive: no password prompt while nobody may be watching
        if (bus.call(call, QDBus::Block).type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // A true result only means systemctl started.
    return QProcess::startDetached(QStringLiteral("systemctl"), QStringList{QStringLiteral("poweroff")});
}

QStringList ToQList(const std::vector<std::string>& items)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const std::string& item : items)
        list << ToQ(item);
    return list;
}

// The child reads and writes nothing of ours, as a program started without
// inherited handles would; its output is not collected in memory either.
bool RunAndWait(const desktop_action& action)
{
    // RunAndWait blocks with no time limit, polling in steps until the child ends. The exit code
    // is not read: true means only that the child started and finished.
    constexpr int kWaitStepMs = 250;
    QProcess child;
    child.setProgram(ToQ(action.target));
    child.setArguments(ToQList(action.arguments));
    if (!action.folder.empty())
        child.setWorkingDirectory(ToQ(action.folder));
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start();
    // -1 waits for the start with no time limit; a program that cannot start returns false.
    if (!child.waitForStarted(-1))
        return false;
    while (child.state() != QProcess::NotRunning)
        child.waitForFinished(kWaitStepMs);
    return true;
}

// The player of the sound that plays now, kept as our own child so that a
// later sound can stop it (its process id never names a stranger). It
// belongs to the application object when there is one, so it ends with it.
QPointer<QProcess> g_sound;

void StopSound()
{
    // The QPointer becomes null once the process object is deleted, including when the application
    // object takes it down.
    if (!g_sound)
        return;
    constexpr int kStopWaitMs = 2000;
    if (g_sound->state() != QProcess::NotRunning) {
        // kill sends SIGKILL, so the player cannot delay its end.
        g_sound->kill();
        g_sound->waitForFinished(kStopWaitMs);
    }
    // Deleting the object also nulls g_sound.
    delete g_sound.data();
}

bool PlaySound(const std::string& file)
{
    // Any sound that is playing stops first, even when the new file turns out to be missing.
    StopSound();
    if (!QFileInfo(ToQ(file)).isFile())
        return false;
    // Players are tried in this order, but only the first one found on PATH is ever started. If it
    // fails to start, PlaySound returns false without trying the others.
    for (const char* player : {"pw-play", "paplay", "aplay"}) {
        const std::string path = FindOnPath(player);
        if (path.empty())
            continue;
        // The parent is the application object; with no application object the process has no
        // parent.
        auto* process = new QProcess(QCoreApplication::instance());
        process->setProgram(ToQ(path));
        process->setArguments({ToQ(file)});
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start();
        if (process->waitForStarted()) {
            g_sound = process;
            return true;
        }
        delete process;
        return false;
    }
    return false;
}

// Installed by SetDesktopHandler; while it is empty, Desktop_Action uses Desktop_DefaultAction.
desktop_action_func g_desktop;

} // namespace

// ---------------------------------------------------------------------------
// File names and paths

std::string File_NameOnly(const std::string& path)
{
    const size_t start = NameStart(path);
    const size_t dot = ExtStart(path);
    // "/v/clip.avi" gives "clip"; a name with no dot is returned whole.
    return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string File_Name(const std::string& path)
{
    return path.substr(NameStart(path));
}

void File_Split(const std::string& path, std::string& folder, std::string& name, std::string& ext)
{
    folder.clear();
    name.clear();
    ext.clear();
    // The folder keeps its trailing slash: "/v/clip.avi" splits into "/v/", "clip" and ".avi".
    folder = path.substr(0, NameStart(path));
    name = File_NameOnly(path);
    const size_t dot = ExtStart(path);
    if (dot != std::string::npos)
        ext = path.substr(dot);
}

std::string File_ChangeExt(const std::string& path, const std::string& ext)
{
    std::string new_ext = ext;
    // "txt" and ".txt" both turn "/a/b.doc" into "/a/b.txt". An empty ext removes the extension.
    if (!new_ext.empty() && new_ext[0] != '.')
        new_ext.insert(0, 1, '.');
    const size_t dot = ExtStart(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + new_ext;
}

std::string File_Load(const std::string& file_name, bool catch_errors)
{
    try {
        if (file_name.empty())
            return {};
        std::error_code ec;
        const auto size = fs::file_size(file_name, ec);
        // fs::file_size follows links. A size of 0 gives empty, so files that report no size, such
        // as those under /proc, load as empty.
        if (ec || size == 0 || size >= static_cast<uintmax_t>(kLoadLimit))
            return {};
        int fd;
        // An open cut short by a signal is retried. O_CLOEXEC keeps the descriptor out of child
        // processes.
        do
            fd = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return {};
        FdGuard guard(fd);
        std::string result(static_cast<size_t>(size), '\0');
        size_t got = 0;
        // Short reads are continued and EINTR is retried. A file that grew since its size was read
        // is read only up to that size.
        while (got < result.size()) {
            ssize_t n = ::read(fd, result.data() + got, result.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        // A file that shrank or failed while being read gives empty, never a partial text.
        if (got < result.size())
            result.clear();
        return result;
    } catch (...) {
        // Without catch_errors the exception goes to the caller unreported.
        if (!catch_errors)
            throw;
        ReportException(false, "File_Load", "os_utils", "579");
        return {};
    }
}

bool File_Save(const std::string& file_name, const std::string& data, bool catch_errors)
{
    try {
        if (file_name.empty())
            return false;
        if (data.empty())
            return ::unlink(file_name.c_str()) == 0;
        // The buffer overload takes an int32_t count, so larger data is refused.
        if (data.size() > static_cast<size_t>(INT32_MAX))
            return false;
        // Exceptions raised here are caught and reported by the inner call, which receives true.
        return File_Save(file_name, data.data(), static_cast<int32_t>(data.size()), true);
    } catch (...) {
        if (!catch_errors)
            throw;
        ReportException(false, "File_Save", "os_utils", "604");
        return false;
    }
}

bool File_Save(const std::string& file_name, const void* buffer, int32_t count, bool catch_errors)
{
    try {
        return SaveBuffer(file_name, static_cast<const char*>(buffer), count);
    } catch (...) {
        if (!catch_errors)
            throw;
        ReportException(false, "File_Save", "os_utils", "642");
        return false;
    }
}

void SetSaveWriter(save_writer_func writer) { g_save_writer = writer; }

std::string File_UniqueName(const std::string& file_name)
{
    return File_UniqueName(file_name, nullptr);
}

std::string File_UniqueName(const std::string& file_name,
                            const std::function<bool(const std::string& name)>& also_taken)
{
    // A name counts as taken when anything exists under it, when it is an existing folder, or when
    // the caller's predicate claims it.
    const auto taken = [&](const std::string& name) {
        return NameTaken(name) || Folder_Exists(name) || (also_taken && also_taken(name));
    };
    if (!taken(file_name))
        return file_name;
    std::string folder, name, ext;
    File_Split(file_name, folder, name, ext);
    // The counter starts at 2 and is joined with "_" between the name and the extension until a
    // free name turns up. There is no upper bound.
    for (int64_t n = 2;; ++n) {
        std::string candidate = folder + name + "_" + IntToStrW(n, 0) + ext;
        if (!taken(candidate))
            return candidate;
    }
}

std::string Path_ExcludeBackslash(const std::string& path)
{
    std::string text = TrimCtl(path);
    const size_t n = text.size();
    // Only one trailing slash is dropped: "/a/b/" gives "/a/b". "/" is too short to change, and
    // "/a//" is kept because the character before the last slash is also a slash.
    if (n >= 2 && text[n - 1] == '/' && text[n - 2] != '/')
        text.pop_back();
    return text;
}

bool Str_HasHighChars(const std::string& text)
{
    for (unsigned char c : text)
        if (c > 127)
            return true;
    return false;
}

std::string Path_Short(const std::string& path)
{
    // A relative path is prefixed with the current directory; nothing is normalised, so "../x"
    // stays inside the result.
    if (path.empty() || IsAbsolute(path))
        return path;
    std::error_code ec;
    const std::string cwd = fs::current_path(ec).string();
    if (ec || cwd.empty())
        return path;
    return WithSlash(cwd) + path;
}

std::string Path_ForCmdLine(const std::string& path)
{
    return Path_Short(path);
}

// ---------------------------------------------------------------------------
// Folders

bool Folder_Exists(const std::string& path)
{
    try {
        // Relative paths never count as folders here.
        if (!IsAbsolute(path))
            return false;
        std::error_code ec;
        return fs::is_directory(path, ec);
    } catch (...) {
        ReportException(false, "Folder_Exists", "os_utils", "939");
        return false;
    }
}

bool Folder_Force(const std::string& path)
{
    try {
        if (Folder_Exists(path))
            return true;
        if (!IsAbsolute(path))
            return false;
        std::error_code ec;
        // Errors are ignored; the outcome is judged by checking for the folder again.
        fs::create_directories(path, ec);
        return Folder_Exists(path);
    } catch (...) {
        ReportException(false, "Folder_Force", "os_utils", "1012");
        return false;
    }
}

void Folder_Open(const std::string& folder)
{
    if (TrimCtl(folder).empty())
        return;
    desktop_action action;
    action.verb = desktop_verb::open;
    action.target = folder;
    Desktop_Action(action);
}

std::string Folder_Resolve(const std::string& preferred, const std::string& fallback, bool create)
{
    // The first non-blank of preferred, fallback and the documents folder is used, with a slash
    // added.
    std::string candidate = TrimCtl(preferred);
    if (candidate.empty())
        candidate = TrimCtl(fallback);
    if (candidate.empty())
        candidate = Folder_Documents();
    if (candidate.empty())
        return {};
    candidate = WithSlash(candidate);
    if (Folder_Exists(candidate))
        return candidate;
    // With create the folder is made. Otherwise the nearest existing ancestor stands in for it.
    // Either way an empty result means no folder exists.
    if (create)
        Folder_Force(candidate);
    else
        candidate = WithSlash(Folder_NearestExisting(candidate));
    return Folder_Exists(candidate) ? candidate : std::string();
}

std::string Folder_NearestExisting(const std::string& path)
{
    if (Folder_Exists(path))
        return path;
    std::string current = path;
    for (;;) {
        // Climbs one level at a time. It stops at "/" because Path_Parent returns "/" unchanged,
        // and for a relative path because Path_Parent("") is "" again; a relative path ends at the
        // documents folder.
        std::string parent = Path_Parent(current);
        const bool same = parent == current;
        current = std::move(parent);
        if (same || Folder_Exists(current))
            break;
    }
    return Folder_Exists(current) ? current : Folder_Documents();
}

std::string Path_Root(const std::string& path)
{
    return IsAbsolute(TrimCtl(path)) ? "/" : "";
}

std::string Path_Parent(const std::string& path)
{
    const std::string text = TrimCtl(path);
    const std::string root = Path_Root(text);
    if (root.empty())
        return {};
    if (text.size() <= root.size())
        return root;
    // Step over one trailing "/", then up to the "/" before the last name.
    size_t i = text.size() - 1;
    if (text[i] == '/')
        --i;
    // "/a/b/" gives "/a/" and "/a" gives "/". i never drops below root.size(), so the unsigned
    // index cannot wrap.
    for (; i >= root.size(); --i)
        if (text[i] == '/')
            return text.substr(0, i + 1);
    return root;
}

std::string Folder_App()
{
    std::error_code ec;
    // The kernel's link to the running executable; its folder is returned with a trailing slash.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return WithSlash(exe.parent_path().string());
}

std::string GetFolder_Shell(int32_t csidl)
{
    try {
        const std::string home = QDir::homePath().toStdString();
        // For CSIDL_PERSONAL the documents location is used when it exists, then home. Any other
        // csidl than the two handled gives empty.
        if (csidl == CSIDL_PERSONAL) {
            const std::string docs =
                WithSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());
            if (Folder_Exists(docs))
                return docs;
            return Folder_Exists(home) ? WithSlash(home) : std::string();
        }
        if (csidl == CSIDL_APPDATA) {
            // An absolute XDG_CONFIG_HOME wins; otherwise ~/.config/ is used without checking that
            // it exists.
            const std::string config = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString();
            if (IsAbsolute(config))
                return WithSlash(config);
            return IsAbsolute(home) ? WithSlash(home) + ".config/" : std::string();
        }
        return {};
    } catch (...) {
        ReportException(false, "GetFolder_Shell", "os_utils", "1181");
        return {};
    }
}

std::string Folder_Documents() { return GetFolder_Shell(CSIDL_PERSONAL); }
std::string Folder_AppData() { return GetFolder_Shell(CSIDL_APPDATA); }

// ---------------------------------------------------------------------------
// The desktop

void SetDesktopHandler(desktop_action_func handler) { g_desktop = std::move(handler); }

bool Desktop_Action(const desktop_action& action)
{
    return g_desktop ? g_desktop(action) : Desktop_DefaultAction(action);
}

bool Desktop_DefaultAction(const desktop_action& action)
{
    // power_off needs no target. play_sound always stops any current sound, so an empty target
    // still silences the player.
    if (action.verb == desktop_verb::power_off)
        return PowerOff();
    if (action.verb == desktop_verb::play_sound)
        return PlaySound(action.target);
    if (action.target.empty())
        return false;
    switch (action.verb) {
    case desktop_verb::open:
        return OpenWithDesktop(action.target, action.folder);
    case desktop_verb::show:
        return ShowInFileManager(action);
    case desktop_verb::trash:
        return QFile::moveToTrash(ToQ(action.target));
    case desktop_verb::remove:
        return QFile::remove(ToQ(action.target));
    case desktop_verb::start:
        // The program is started directly with its arguments and working folder, not through
        // xdg-open.
        return QProcess::startDetached(ToQ(action.target), ToQList(action.arguments), ToQ(action.folder));
    case desktop_verb::run_wait:
        return RunAndWait(action);
    case desktop_verb::power_off:
    case desktop_verb::play_sound:
    // Default handling does nothing for beep and returns false.
    case desktop_verb::beep:
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Programs

bool File_IsExecutable(const std::string& path)
{
    std::error_code ec;
    // is_regular_file follows links, so a link to an executable file counts.
    return !path.empty() && fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

std::string FindOnPath(const std::string& name)
{
    return QStandardPaths::findExecutable(ToQ(name)).toStdString();
}

bool Process_Exists(int64_t pid)
{
    // Signal 0 only checks for the process. EPERM means it exists but belongs to someone else,
    // which still counts.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

namespace {

// 8 lowercase hexadecimal digits of the facts; the zero bytes keep "ab" +
// "c" apart from "a" + "bc".
std::string TagOf(std::initializer_list<const std::string*> facts)
{
    QByteArray bytes;
    for (const std::string* fact : facts)
        bytes.append(fact->data(), static_cast<qsizetype>(fact->size())).append('\0');
    // The first 4 bytes of the SHA-256 digest, written as 8 hex digits.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).left(4).toHex().toStdString();
}

// The first word of a small file; /proc files tell no size, so as a stream.
std::string FirstWord(const std::string& path)
{
    std::string word;
    std::ifstream(path) >> word;
    return word;
}

std::optional<host_facts> g_test_facts;

} // namespace

host_facts Process_ReadHostFacts(const std::string& root)
{
    host_facts facts;
    // /etc's is the system's own; the D-Bus copy is an older place that may
    // be stale.
    facts.machine_id = FirstWord(root + "/etc/machine-id");
    if (facts.machine_id.empty())
        facts.machine_id = FirstWord(root + "/var/lib/dbus/machine-id");
    char host[256] = {};
    // Passing one byte less than the buffer keeps the zero terminator even when the name is cut
    // short.
    if (::gethostname(host, sizeof host - 1) == 0)
        facts.host_name = host;
    std::error_code ec;
    // The text of the pid-namespace link, so processes in different pid namespaces on one machine
    // get different computer tags.
    facts.pid_space = fs::read_symlink(root + "/proc/self/ns/pid", ec).string();
    facts.boot_id = FirstWord(root + "/proc/sys/kernel/random/boot_id");
    std::ifstream stat(root + "/proc/stat");
    // Keys are read word by word, and the rest of each line is skipped, until "btime" is found. A
    // missing or non-positive value leaves boot_time at its default.
    for (std::string key; stat >> key;) {
        if (key == "btime") {
            int64_t seconds = 0;
            if (stat >> seconds && seconds > 0)
                facts.boot_time = seconds;
            break;
        }
        stat.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return facts;
}

const host_facts& Process_HostFacts()
{
    // The real facts are read once, on first use. A copy set by Process_SetHostFacts takes
    // precedence while it is present.
    static const host_facts read = Process_ReadHostFacts("");
    return g_test_facts ? *g_test_facts : read;
}

void Process_SetHostFacts(const host_facts* facts)
{
    // The facts are copied, so the caller's struct need not outlive this call; null returns to the
    // real facts.
    g_test_facts = facts ? std::optional<host_facts>(*facts) : std::nullopt;
}

std::string Process_ComputerTagOf(const host_facts& facts)
{
    return TagOf({&facts.machine_id, &facts.host_name, &facts.pid_space});
}

std::string Process_BootTagOf(const std::string& boot_id)
{
    return TagOf({&boot_id});
}

std::string Process_HostTag()
{
    const host_facts& facts = Process_HostFacts();
    // The form is "computer tag.boot tag": 8 hex digits, a dot and 8 more. The boot part changes
    // with every boot of the same machine.
    return Process_ComputerTagOf(facts) + "." + Process_BootTagOf(facts.boot_id);
}

std::string Process_HostTagOf(const std::string& boot_id, const std::string& host_name,
                              const std::string& pid_space)
{
    // This hashes boot id, host name and pid space into one 8-digit tag, in a different
    // combination from Process_HostTag.
    return TagOf({&boot_id, &host_name, &pid_space});
}

namespace {

constexpr int kTerminateSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write: the pipe carries the signal to the event loop.
int g_signal_pipe[2] = {-1, -1};
// The last signal caught since Signals_OnTerminate installed the handler; 0 means none yet.
volatile std::sig_atomic_t g_signal_received = 0;
std::function<void(int)> g_terminate_handler;
// Owned by the application object, which may go first.
QPointer<QSocketNotifier> g_signal_notifier;

extern "C" void OnTerminateSignalRaw(int signal)
{
    // errno is saved and restored around the call because write may change it under the
    // interrupted code. The handler only stores a value and calls write, both of which are allowed
    // in a signal handler.
    const int saved = errno;
    g_signal_received = signal;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // The pipe is non-blocking, so a full pipe drops the byte instead of stalling the handler;
    // g_signal_received still records the signal.
    [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
    errno = saved;
}

void OnSignalPipeReadable()
{
    unsigned char bytes[16];
    // Up to 16 pending bytes are drained at once, and only the last signal is passed on.
    const ssize_t n = ::read(g_signal_pipe[0], bytes, sizeof bytes);
    if (n > 0 && g_terminate_handler)
        g_terminate_handler(bytes[n - 1]);
}

} // namespace

void Signals_OnTerminate(std::function<void(int signal)> handler)
{
    g_terminate_handler = std::move(handler);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    // An empty handler restores the default actions and deletes the notifier. The pipe stays open
    // for a later call to reuse.
    if (!g_terminate_handler) {
        action.sa_handler = SIG_DFL;
        for (int signal : kTerminateSignals)
            ::sigaction(signal, &action, nullptr);
        delete g_signal_notifier;
        return;
    }
    // The pipe is made once and shared by later calls. Without it no handler is installed.
    if (g_signal_pipe[0] < 0 && ::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // The notifier needs the pipe to exist first, since it watches the pipe's read end.
    g_signal_received = 0;
    if (!g_signal_notifier) {
        g_signal_notifier =
            new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(g_signal_notifier, &QSocketNotifier::activated, [] { OnSignalPipeReadable(); });
    }
    action.sa_handler = OnTerminateSignalRaw;
    // SA_RESTART resumes system calls interrupted by the signal instead of failing them with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kTerminateSignals)
        ::sigaction(signal, &action, nullptr);
}

int Signals_Received()
{
    return g_signal_received;
}

void Signals_EndAsReceived()
{
    // The default action is restored and the signal raised again, so the process ends as if killed
    // by that signal and its parent sees it.
    const int signal = g_signal_received;
    if (signal == 0)
        return;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

// ---------------------------------------------------------------------------
// Programs and shell services

bool Shell_Execute(const std::string& file, const std::vector<std::string>& parameters, const std::string& folder,
                   bool minimized, bool wait)
{
    return wait ? Process_RunWait(file, parameters, folder, minimized)
                : Shell_Open(file, parameters, folder, minimized);
}

bool Shell_Open(const std::string& file, const std::vector<std::string>& parameters, const std::string& folder,
                bool minimized)
{
    if (TrimCtl(file).empty())
        return false;
    desktop_action action;
    // Without parameters the file is opened by the desktop; with parameters it is started as a
    // program.
    action.verb = parameters.empty() ? desktop_verb::open : desktop_verb::start;
    action.target = file;
    action.arguments = parameters;
    action.folder = folder;
    action.minimized = minimized;
    return Desktop_Action(action);
}

bool Process_RunWait(const std::string& program, const std::vector<std::string>& parameters,
                     const std::string& folder, bool minimized)
{
    // Parameters alone name no program; they are never read as a command.
    if (TrimCtl(program).empty())
        return parameters.empty();
    desktop_action action;
    action.verb = desktop_verb::run_wait;
    action.target = program;
    action.arguments = parameters;
    // The working folder defaults to the program's own folder, with its trailing slash dropped.
    action.folder = folder.empty() ? Path_ExcludeBackslash(FolderPart(program)) : folder;
    action.minimized = minimized;
    return Desktop_Action(action);
}

void Shell_OpenDocument(const std::string& document)
{
    if (TrimCtl(document).empty())
        return;
    Shell_Execute(document, {}, std::string(), false, false);
}

void Explorer_ShowFile(const std::string& path)
{
    if (TrimCtl(path).empty())
        return;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // An existing non-folder is selected in the file manager. A folder or a missing path opens its
    // folder part instead, so "/a/b" opens "/a/".
    if (!ec && fs::exists(status) && !fs::is_directory(status)) {
        desktop_action action;
        action.verb = desktop_verb::show;
        action.target = path;
        action.folder = FolderPart(path);
        Desktop_Action(action);
        return;
    }
    Folder_Open(FolderPart(path));
}

bool File_IsShortcut(const std::string& file_name)
{
    // Any symbolic link counts, as does a ".lnk" extension in any ASCII case.
    if (IsSymlink(file_name))
        return true;
    std::string folder, name, ext;
    File_Split(file_name, folder, name, ext);
    return SameTextAscii(ext, ".lnk");
}

std::string File_ResolveShortcut(const std::string& file_name)
{
    // As many links as the kernel follows in one lookup before it gives up.
    constexpr int kMaxLinks = 40;
    if (!File_IsShortcut(file_name))
        return file_name;
    std::string current = file_name;
    for (int links = 0; links < kMaxLinks; ++links) {
        // A name that is not a link ends the walk. With no link followed, the name comes back
        // unchanged.
        if (!IsSymlink(current)) {
            if (links == 0)
                return file_name;
            // "/v/a/../b.avi" reads better as "/v/b.avi"; only a lookup that
            // knows the links on the way can drop the ".." safely.
            if (fs::path(current).lexically_normal().string() != current) {
                std::error_code ec;
                std::string tidy = fs::weakly_canonical(current, ec).string();
                if (!ec && !tidy.empty())
                    return tidy;
            }
            return current;
        }
        std::error_code ec;
        const fs::path target = fs::read_symlink(current, ec);
        if (ec || target.empty())
            return file_name;
        // A relative link target is read from the folder of the link that holds it.
        current = target.is_absolute() ? target.string() : FolderPart(current) + target.string();
    }
    // A chain longer than the limit gives back the original name.
    return file_name;
}

bool File_DeleteShell(const std::string& file_name, bool permanent)
{
    // A blank name or one that is already gone counts as deleted.
    if (TrimCtl(file_name).empty() || NameGone(file_name))
        return true;
    desktop_action action;
    action.verb = permanent ? desktop_verb::remove : desktop_verb::trash;
    action.target = file_name;
    Desktop_Action(action);
    // Whatever the handler said: only a file that is really gone counts.
    return NameGone(file_name);
}

void Windows_PowerOff()
{
    desktop_action action;
    action.verb = desktop_verb::power_off;
    Desktop_Action(action);
}

// ---------------------------------------------------------------------------
// Command-line reader

cmdline_rec cmd_line;

void cmdline_rec::Init(const std::vector<std::string>& argv)
{
    try {
        // Every field is reset first, so a second Init leaves nothing from the first.
        items.clear();
        program_path.clear();
        has_arguments = false;
        switch_name.clear();
        value.clear();
        position = 0;
        items = argv;
        if (!items.empty())
            program_path = items.front();
        // Position 1 skips the program path; an empty argv gives 0.
        position = std::min<size_t>(1, items.size());
        // has_arguments is true only when some item after the program path is not blank.
        for (size_t i = position; i < items.size() && !has_arguments; ++i)
            has_arguments = !TrimCtl(items[i]).empty();
    } catch (...) {
        ReportException(false, "cmdline_rec.Init", "os_utils", "1692");
    }
}

void cmdline_rec::Init()
{
    try {
        std::vector<std::string> argv;
        // Without an application object the argument list stays empty.
        if (QCoreApplication::instance() != nullptr)
            for (const QString& item : QCoreApplication::arguments())
                argv.push_back(item.toStdString());
        Init(argv);
    } catch (...) {
        ReportException(false, "cmdline_rec.Init", "os_utils", "1692");
    }
}

bool cmdline_rec::Next()
{
    try {
        switch_name.clear();
        value.clear();
        // Malformed and blank items are skipped. Next returns false once the items run out. A
        // plain value leaves switch_name empty.
        while (position < items.size())
            if (ReadCmdItem(items[position++], switch_name, value))
                return true;
        return false;
    } catch (...) {
        // After any exception both parts are left empty and iteration reports the end.
        switch_name.clear();
        value.clear();
        return false;
    }
}
