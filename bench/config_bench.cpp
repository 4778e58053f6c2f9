// Loading and saving a configuration tree of 10,000 nodes, next to Qt's XML
// stream reader merely reading the same text, in the same run.
#include "Kalv_Config.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Median seconds of `rounds` runs of `work`.
double Median(int rounds, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // Takes the element at index size/2 of the sorted times: with 15 rounds that is index 7, the
    // true middle; rounds must be at least 1 or times is empty and the index is out of range.
    return times[times.size() / 2];
}

// 10,000 nodes: 1,000 profiles of nine values, like the custom formats.
void Fill(config_list& cfg)
{
    cfg.SelectPath("CustomProfiles", true);
    for (int p = 1; p <= 1000; ++p) {
        cfg.AddChildAndSelect("Profile" + std::to_string(p));
        cfg.AddValue("FormatId", Variant(p % 42), CFG_INT);
        cfg.AddValue("Desc", Variant("My format number " + std::to_string(p) + " <HD> & more"), CFG_STR);
        cfg.AddValue("VideoResX", Variant(1280), CFG_INT);
        cfg.AddValue("VideoResY", Variant(720), CFG_INT);
        cfg.AddValue("VideoFrameRate", Variant(30000.0 / 1001.0), CFG_REAL);
        cfg.AddValue("VideoBitRate", Variant(2500), CFG_INT);
        cfg.AddValue("AudioSampleRate", Variant(48000), CFG_INT);
        cfg.AddValue("AudioChannels", Variant(2), CFG_INT);
        cfg.AddValue("Enabled", Variant(true), CFG_BOOL);
        cfg.SelectParent();
    }
}

} // namespace

int main()
{
    config_list source("Config");
    Fill(source);
    const std::string text = source.SaveToString();
    const QByteArray bytes = QByteArray::fromStdString(text);
    // Every rate below divides this fixed count by a median time, so it has to change with Fill if
    // the tree's shape changes.
    const double nodes = 10000 + 1000 + 1;

    // Each timed run adds something it produced to sink, so the run has an effect that is printed;
    // only sink modulo 10 is shown.
    size_t sink = 0;
    const int rounds = 15;
    double qt_read = Median(rounds, [&] {
        QXmlStreamReader xml(bytes);
        // readNext returns the token type, which is added to sink so the whole document has to be
        // read.
        while (!xml.atEnd())
            sink += xml.readNext();
        if (xml.hasError())
            std::fprintf(stderr, "Qt reader: %s\n", qPrintable(xml.errorString()));
    });
    double load = Median(rounds, [&] {
        config_list cfg("Config");
        cfg.LoadFromString(text);
        sink += static_cast<size_t>(cfg.Root()->ChildCount());
    });
    // Saves the same filled tree each round, so every round writes identical text.
    double save = Median(rounds, [&] { sink += source.SaveToString().size(); });

    std::printf("config: %zu bytes, %.0f nodes (sink %zu)\n", text.size(), nodes, sink % 10);
    std::printf("config load: %.0f nodes/s; save: %.0f nodes/s; Qt bare read: %.0f nodes/s\n", nodes / load,
                nodes / save, nodes / qt_read);
    // Qt's time divided by load time: 0.50 means loading takes twice as long as Qt's bare read,
    // and higher is better.
    std::printf("config load vs Qt bare read: speed ratio %.2f (target >= 0.50)\n", qt_read / load);
    return 0;
}
