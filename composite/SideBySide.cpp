#include "composite/SideBySide.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "composite/Blend.h"
#include "composite/CameraReader.h"
#include "composite/PictureCopies.h"
#include "composite/Sync.h"
#include "export/BoundedQueue.h"
#include "rundata/LapDelta.h"
#include "rundata/Motion.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

constexpr int LimitedBlack = 16;
constexpr int NeutralChroma = 128;
constexpr AVRational FallbackRate{30, 1};
constexpr double MaxRate = 240;
// Pictures are read this far past the last moment a pane shows (late stamps, reordering).
constexpr double ReadBeyond = 1.0;
// The sound packet before a moment starts at most this long before it (1024 samples at 8 kHz).
constexpr double SoundLead = 0.25;
constexpr int MinSide = 64, MaxWidth = 7680, MaxHeight = 4320;
constexpr double LabelOpacity = 0.75;
constexpr double MaxPictures = 1e9;  // over a year at 30 a second
// As for one camera: a run that ends this little after its camera video is not said to go on past
// it, and a camera whose pictures stop this much before its stated end was cut short.
constexpr double EndTolerance = 0.05;
constexpr double EarlyEndTolerance = 1.0;

bool SizeFits(int w, int h) {
    return w >= MinSide && h >= MinSide && w <= MaxWidth && h <= MaxHeight && w % 2 == 0 &&
           h % 2 == 0;
}
std::string SizeRange() {
    return "both even, " + std::to_string(MinSide) + " to " + std::to_string(MaxWidth) + " by " +
           std::to_string(MinSide) + " to " + std::to_string(MaxHeight);
}

int EvenFloor(double v) { return std::clamp(static_cast<int>(v), 0, MaxWidth) & ~1; }

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
}

// A lap time as the label shows it: 12.34 or 1:02.34.
std::string LapTimeText(long double seconds) {
    const double s = std::max(0.0, static_cast<double>(seconds));
    char text[32];
    if (s < 60)
        std::snprintf(text, sizeof text, "%.2f", s);
    else
        std::snprintf(text, sizeof text, "%d:%05.2f", static_cast<int>(s / 60),
                      s - 60 * std::floor(s / 60));
    return text;
}

bool UsableRate(AVRational rate) {
    return rate.num > 0 && rate.den > 0 && av_q2d(rate) >= 1 && av_q2d(rate) <= MaxRate;
}

// One pane: a camera read on its own thread, its pictures scaled to the pane's box there, and on
// the composing thread the picture it shows now and the one after it.
struct TPane {
    int Slot = 0;
    double Sync = 0;
    long double End = 0;  // the run's duration
    TCameraReader Reader;
    TCameraInfo Info;
    TPipBox Box;
    double HalfStep = 0;  // half a picture of this camera: the nearest picture is shown
    TBoundedQueue<TCameraItem> Queue{TSideBySideRun::ReadQueueCapacity,
                                     TSideBySideRun::ReadQueueBytes, CameraItemBytes};
    TPictureCopies Scaled;  // the scaled pictures' buffers, taken on the reading thread
    std::thread Thread;
    bool Failed = false;  // set by the thread before it closes the queue
    std::string Error;
    // Set by the thread before it closes the queue: the camera time it read to, and whether the
    // file ended before that.
    double Last = 0;
    double LastPictureTime = -1;
    bool ReachedEnd = false;
    std::optional<TCameraItem> Next;
    bool Ended = false;
    ff::FramePtr Shown;
    long double ShownTime = 0;  // the run time the pane stands at
    std::unique_ptr<TOverlayBlender> Label;
    QImage LabelImage;
};

// Reads the pane's camera from `first` to `last` camera seconds: pictures scaled into the box,
// and sound when asked for.
void ReadPane(TPane& pane, double first, double last, bool sound) {
    const TCameraInfo& info = pane.Info;
    const bool asIs = info.PictureFormat == AV_PIX_FMT_YUV420P && info.Width == pane.Box.Width &&
                      info.Height == pane.Box.Height && info.ColorSpace == AVCOL_SPC_BT709;
    ff::SwsPtr sws;
    if (!asIs) {
        sws.reset(sws_getContext(info.Width, info.Height, info.PictureFormat, pane.Box.Width,
                                 pane.Box.Height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                 nullptr));
        if (sws) {
            sws_setColorspaceDetails(sws.get(), sws_getCoefficients(SwsColorSpace(info.ColorSpace)),
                                     0, sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
        } else {
            pane.Failed = true;
            pane.Error = info.FileName + ": cannot scale its pictures";
        }
    }
    std::string error;
    // The sound's packet before the start is read too (see TSoundStart).
    if (sound) first -= SoundLead;
    if (!pane.Failed && first > 0 && !pane.Reader.Seek(first, error)) {
        pane.Failed = true;
        pane.Error = error;
    }
    pane.Reader.SetAudioWanted(sound);
    while (!pane.Failed) {
        TCameraItem item;
        const TReadStatus st = pane.Reader.Next(item, error);
        if (st == TReadStatus::End) {
            pane.ReachedEnd = true;
            break;
        }
        if (st == TReadStatus::Error) {
            pane.Failed = true;
            pane.Error = error;
            break;
        }
        if (item.Kind == TCameraItem::TKind::Audio) {
            if (item.Time > last + ReadBeyond) continue;
        } else {
            if (item.Time > last + 2 * ReadBeyond) break;
            pane.LastPictureTime = item.Time;
            if (!asIs) {
                ff::FramePtr scaled =
                    pane.Scaled.New(AV_PIX_FMT_YUV420P, pane.Box.Width, pane.Box.Height);
                if (!scaled) {
                    pane.Failed = true;
                    pane.Error = OutOfMemoryText;
                    break;
                }
                const AVFrame& src = *item.Picture;
                sws_scale(sws.get(), src.data, src.linesize, 0, src.height, scaled->data,
                          scaled->linesize);
                item.Picture = std::move(scaled);
            }
        }
        if (!pane.Queue.Push(std::move(item))) break;
    }
    pane.Queue.Close();
}

// Moves the pane on: items up to camera time `readTo` are taken (sound goes to `sound`), and the
// picture shown becomes the nearest one at or before `showAt` (the first picture stands for every
// earlier time; after the last the last stays).
bool Advance(TPane& pane, double readTo, double showAt,
             const std::function<bool(TCameraItem&&)>& sound) {
    while (true) {
        if (!pane.Next && !pane.Ended) {
            if (auto item = pane.Queue.Pop())
                pane.Next = std::move(*item);
            else
                pane.Ended = true;
        }
        if (!pane.Next) return true;
        if (pane.Next->Kind == TCameraItem::TKind::Audio) {
            TCameraItem item = std::move(*pane.Next);
            pane.Next.reset();
            if (!sound(std::move(item))) return false;
            continue;
        }
        if (pane.Shown && pane.Next->Time > readTo + pane.HalfStep) return true;
        if (!pane.Shown || pane.Next->Time <= showAt + pane.HalfStep)
            pane.Shown = std::move(pane.Next->Picture);
        pane.Next.reset();
    }
}

// Copies a pane's picture (box-sized 4:2:0) into its box of the output picture.
void PlacePicture(const AVFrame& picture, const TPipBox& box, AVFrame& out) {
    for (int p = 0; p < 3; ++p) {
        const int shift = p == 0 ? 0 : 1;
        const int rows = std::min(picture.height, box.Height) >> shift;
        const int bytes = std::min(picture.width, box.Width) >> shift;
        for (int y = 0; y < rows; ++y)
            std::memcpy(out.data[p] +
                            static_cast<std::ptrdiff_t>((box.Y >> shift) + y) * out.linesize[p] +
                            (box.X >> shift),
                        picture.data[p] + static_cast<std::ptrdiff_t>(y) * picture.linesize[p],
                        static_cast<std::size_t>(bytes));
    }
}

// The pane's label: the run's name in its colour, its running lap time and its gap to the
// reference (none for the reference itself or before the run starts).
void DrawLabel(QImage& image, const std::string& name, TRgb colour, long double lapTime,
               long double gap) {
    image.fill(qPremultiply(qRgba(255, 255, 255, static_cast<int>(LabelOpacity * 255))));
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(std::max(6, image.height() * 2 / 3));
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int pad = image.height() / 4;
    const int w = image.width() - 2 * pad;
    const QString time = QString::fromStdString(LapTimeText(lapTime));
    QString gapText;
    if (std::isfinite(static_cast<double>(gap))) {
        char text[32];
        std::snprintf(text, sizeof text, "%+.2f", static_cast<double>(gap));
        gapText = QString::fromLatin1(text);
    }
    const int timeWidth = metrics.horizontalAdvance(QStringLiteral("0:00.00"));
    const int gapWidth = metrics.horizontalAdvance(QStringLiteral("+00.00"));
    const int nameWidth = std::max(0, w - timeWidth - gapWidth - 2 * pad);
    const QRect all(pad, 0, w, image.height());
    painter.setPen(QColor(colour.R, colour.G, colour.B));
    painter.drawText(QRect(all.x(), 0, nameWidth, all.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(QString::fromStdString(name), Qt::ElideRight, nameWidth));
    painter.setPen(Qt::black);
    painter.drawText(QRect(all.x() + nameWidth + pad, 0, timeWidth, all.height()),
                     Qt::AlignVCenter | Qt::AlignRight, time);
    painter.drawText(QRect(all.right() - gapWidth, 0, gapWidth, all.height()),
                     Qt::AlignVCenter | Qt::AlignRight, gapText);
}

// Where one run stands while the reference stands at a time.
struct TRunClock {
    long double End = 0;   // the run's duration
    TLapDeltaTrace Trace;  // this run's line, onto which the reference's place is matched
    TLapDeltaMatch Match;
};

// The run time the run of `slot` stands at when the reference stands at `t`: with the time
// alignment its own run time, held at its end; by place the reference's own time, and for the
// others the moment their car passed the reference's place. Before the start each run goes in real
// time before its own start; after the reference's end (by place) each runs on from the moment
// matched to it.
long double RunClockTime(TSideAlign align, int slot, TRunClock& clock, const TLapDtRec& reference,
                         const TLapDtRec& run, long double referenceEnd, long double t) {
    if (t < 0) return t;
    if (align == TSideAlign::Time) return std::min(t, clock.End);
    if (slot == 0) return t;
    const long double at = std::min(t, referenceEnd);
    clock.Trace.Follow(run);
    const long double gap = clock.Match.Gap(clock.Trace, run, reference, at);
    const long double matched = std::isfinite(static_cast<double>(gap)) ? at - gap : at;
    return std::max(0.0L, matched) + (t - at);
}

}  // namespace

TPipBox SidePaneBox(int index, int count, int width, int height, int pictureWidth,
                    int pictureHeight) {
    if (count < 1 || count > MaxSidePanes || index < 0 || index >= count || width < 4 ||
        height < 4 || pictureWidth < 1 || pictureHeight < 1)
        return {};
    const int columns = count == 1 ? 1 : 2, rows = count <= 2 ? 1 : 2;
    const int cellWidth = width / columns, cellHeight = height / rows;
    const int cellX = index % columns * cellWidth, cellY = index / columns * cellHeight;
    const double scale = std::min(static_cast<double>(cellWidth) / pictureWidth,
                                  static_cast<double>(cellHeight) / pictureHeight);
    TPipBox box;
    box.Width = std::max(2, EvenFloor(pictureWidth * scale));
    box.Height = std::max(2, EvenFloor(pictureHeight * scale));
    box.X = (cellX + (cellWidth - box.Width) / 2) & ~1;
    box.Y = (cellY + (cellHeight - box.Height) / 2) & ~1;
    return box;
}

std::optional<std::pair<int, int>> ParseSideSize(const std::string& text, std::string& error) {
    const auto x = text.find_first_of("xX");
    int w = 0, h = 0;
    const auto number = [](const char* begin, const char* end, int& v) {
        const auto [ptr, ec] = std::from_chars(begin, end, v);
        return begin != end && ec == std::errc() && ptr == end;
    };
    if (x == std::string::npos || !number(text.data(), text.data() + x, w) ||
        !number(text.data() + x + 1, text.data() + text.size(), h) || !SizeFits(w, h)) {
        error = "--size " + text + ": give WIDTHxHEIGHT, " + SizeRange() + " (e.g. 1920x1080)";
        return std::nullopt;
    }
    return std::pair{w, h};
}

TSideBySideResult TSideBySideRun::Run(const TModel& model, const TSideBySideJob& job,
                                      const std::function<void(double)>& progress,
                                      const std::atomic<bool>* stop) {
    TSideBySideResult result;
    const auto failInput = [&](const std::string& message) {
        result.Failure = TCompositeFailure::Input;
        result.Message = message;
        return result;
    };
    if (model.LapDtCount <= 0 || model.LapDtRecs.empty()) return failInput("no runs to show");
    if (job.Cameras.size() > static_cast<std::size_t>(model.LapDtCount))
        return failInput("more camera videos (" + std::to_string(job.Cameras.size()) +
                         ") than runs (" + std::to_string(model.LapDtCount) + ")");
    if (job.Cameras.empty() || job.Cameras[0].File.empty())
        return failInput("the first run (the reference) needs a camera video");
    if (!SizeFits(job.Width, job.Height))
        return failInput("the picture size must be " + SizeRange());

    std::vector<std::unique_ptr<TPane>> panes;
    for (std::size_t slot = 0; slot < job.Cameras.size(); ++slot) {
        const TSideBySideJob::TCamera& camera = job.Cameras[slot];
        if (camera.File.empty()) continue;
        if (panes.size() == MaxSidePanes)
            return failInput("at most " + std::to_string(MaxSidePanes) + " camera videos");
        auto pane = std::make_unique<TPane>();
        pane->Slot = static_cast<int>(slot);
        pane->Sync = camera.Sync;
        pane->End = DurationSeconds(model.LapDtRecs[slot].Duration);
        std::string error;
        if (!pane->Reader.Open(
                camera.Chapters.empty() ? std::vector<std::string>{camera.File} : camera.Chapters,
                error))
            return failInput(error);
        pane->Info = pane->Reader.Info();
        if (!RunsMeetVideo(camera.Sync, pane->End, pane->Info.Duration))
            return failInput(camera.File + ": the run (from " + Seconds(camera.Sync) + " s for " +
                             Seconds(static_cast<double>(pane->End)) +
                             " s) lies entirely outside the camera video (0 to " +
                             Seconds(pane->Info.Duration) + " s); check --sync");
        const AVRational rate =
            UsableRate(pane->Info.FrameRate) ? pane->Info.FrameRate : FallbackRate;
        pane->HalfStep = 0.5 / av_q2d(rate);
        panes.push_back(std::move(pane));
    }
    const int count = static_cast<int>(panes.size());
    for (int i = 0; i < count; ++i)
        panes[i]->Box = SidePaneBox(i, count, job.Width, job.Height, panes[i]->Info.Width,
                                    panes[i]->Info.Height);

    TPane& reference = *panes[0];
    const TLapDtRec& referenceRun = model.LapDtRecs[0];
    const AVRational rate =
        UsableRate(reference.Info.FrameRate) ? reference.Info.FrameRate : FallbackRate;
    result.FrameRate = rate;
    const double start = -SpanMargin;
    const double end =
        static_cast<double>(job.Align == TSideAlign::Time ? model.EndTime : reference.End) +
        SpanMargin;
    result.Start = start;
    const double frames = std::ceil((end - start) * av_q2d(rate) - 1e-9);
    if (!(frames < MaxPictures)) return failInput("the runs are too long for one video");
    const auto total = static_cast<std::int64_t>(frames);

    TModel local(model);  // the gaps' searches are kept here, apart from the caller's
    const std::size_t runs =
        std::min(local.LapDtRecs.size(), static_cast<std::size_t>(local.LapDtCount));
    std::vector<TRunClock> clocks(runs);
    for (std::size_t slot = 0; slot < runs; ++slot)
        clocks[slot].End = DurationSeconds(local.LapDtRecs[slot].Duration);
    std::vector<long double> runTimes(runs), overlayTimes(runs), shownOverlayTimes;
    TPipLayout layout;
    if (job.Layout) layout = *job.Layout;
    TOverlayFrames overlay(model, layout);
    TPipBox overlayBox = PipBox(layout, job.Width, job.Height, overlay.Width(), overlay.Height());
    if (!job.Layout) overlayBox.X = ((job.Width - overlayBox.Width) / 2) & ~1;
    TCameraInfo outInfo;
    outInfo.PictureFormat = AV_PIX_FMT_YUV420P;
    outInfo.ColorSpace = AVCOL_SPC_BT709;
    TOverlayBlender overlayBlender(overlayBox, outInfo);
    for (auto& pane : panes) {
        const int labelHeight = EvenFloor(std::max(16, pane->Box.Height / 12));
        const int margin = EvenFloor(labelHeight / 2.0);
        const int labelWidth = EvenFloor(std::min(pane->Box.Width - 2 * margin, labelHeight * 10));
        if (labelWidth < 4 * labelHeight || pane->Box.Height < 3 * labelHeight) continue;
        pane->LabelImage = QImage(labelWidth, labelHeight, QImage::Format_ARGB32_Premultiplied);
        pane->Label = std::make_unique<TOverlayBlender>(
            TPipBox{pane->Box.X + margin, pane->Box.Y + margin, labelWidth, labelHeight}, outInfo);
    }

    TPictureCopies pictures;
    TCompositeOutput output;
    TCompositeOutputSettings settings;
    settings.FileName = job.Output;
    settings.Codec = job.Codec;
    settings.Crf = job.Crf;
    settings.Preset = job.Preset;
    settings.Width = job.Width;
    settings.Height = job.Height;
    settings.TimeBase = AVRational{rate.den, rate.num};
    settings.FrameRate = rate;
    settings.ColorSpace = AVCOL_SPC_BT709;
    settings.Primaries = AVCOL_PRI_BT709;
    settings.Transfer = AVCOL_TRC_BT709;
    settings.PixelFormat = AV_PIX_FMT_YUV420P;
    // The moment of the first picture: the reference camera's at its time there.
    settings.CreationTime =
        CreationTimeAfter(reference.Info.CreationTimeText, reference.Sync + start);
    result.HasAudio = reference.Info.HasAudio;
    const double soundStart = reference.Sync + start, soundEnd = reference.Sync + end;
    settings.Audio = result.HasAudio ? reference.Reader.AudioStream() : nullptr;
    settings.OriginSeconds = reference.Info.StreamStart + soundStart;
    std::string error;
    // Memory running out is told as an input that cannot be read is (the file is not at fault).
    const auto failure = [&] {
        return output.OutOfMemory() ? TCompositeFailure::Input : TCompositeFailure::Output;
    };
    if (!output.Open(settings, error)) {
        result.Failure = failure();
        result.Message = error;
        return result;
    }

    for (auto& pane : panes) {
        const double last = pane->Sync + std::max(end, static_cast<double>(pane->End) + SpanMargin);
        pane->Last = last;
        try {
            pane->Thread = std::thread(ReadPane, std::ref(*pane), pane->Sync + start, last,
                                       pane.get() == &reference && result.HasAudio);
        } catch (const std::system_error&) {  // no room for the thread's stack
            for (auto& started : panes) {
                started->Queue.Abandon();
                if (started->Thread.joinable()) started->Thread.join();
            }
            output.Discard();
            return failInput(OutOfMemoryText);
        }
    }
    const auto finishReading = [&] {
        for (auto& pane : panes) {
            pane->Queue.Abandon();
            if (pane->Thread.joinable()) pane->Thread.join();
        }
    };
    const auto failOutput = [&](const std::string& message) {
        finishReading();
        result.Failure = failure();
        output.Discard();
        result.Message = message;
        return result;
    };
    std::string soundError;
    TSoundStart soundFrom(soundStart, result.HasAudio && settings.Audio != nullptr &&
                                          Mp4CarriesAudio(settings.Audio->codecpar->codec_id));
    const auto sound = [&](TCameraItem&& item) {
        if (item.Time >= soundEnd) return true;
        for (TCameraItem& packet : soundFrom.Take(std::move(item)))
            if (!output.Write(std::move(packet), soundError)) return false;
        return true;
    };

    long double overlayTime = -1;
    for (std::int64_t i = 0; i < total; ++i) {
        if (stop != nullptr && *stop) {  // a video cut short is no video: nothing stays
            finishReading();
            output.Discard();
            result.Cancelled = true;
            return result;
        }
        const double t = start + static_cast<double>(i) * rate.den / rate.num;
        for (std::size_t slot = 0; slot < runs; ++slot)
            runTimes[slot] = RunClockTime(job.Align, static_cast<int>(slot), clocks[slot],
                                          referenceRun, local.LapDtRecs[slot], reference.End, t);
        for (auto& pane : panes) {
            pane->ShownTime = runTimes[static_cast<std::size_t>(pane->Slot)];
            const double showAt = pane->Sync + static_cast<double>(pane->ShownTime);
            const double readTo = pane.get() == &reference ? pane->Sync + t : showAt;
            if (!Advance(*pane, readTo, showAt, sound)) return failOutput(soundError);
            if (pane->Failed && pane->Ended) {
                const std::string message = pane->Error;
                finishReading();
                output.Discard();
                return failInput(message);
            }
        }
        ff::FramePtr picture = pictures.New(AV_PIX_FMT_YUV420P, job.Width, job.Height);
        if (!picture) {
            finishReading();
            output.Discard();
            return failInput(OutOfMemoryText);
        }
        for (int p = 0; p < 3; ++p)
            std::memset(picture->data[p], p == 0 ? LimitedBlack : NeutralChroma,
                        static_cast<std::size_t>(picture->linesize[p]) *
                            (p == 0 ? job.Height : job.Height / 2));
        for (auto& pane : panes) {
            if (pane->Shown) PlacePicture(*pane->Shown, pane->Box, *picture);
            if (!pane->Label) continue;
            const std::size_t slot = static_cast<std::size_t>(pane->Slot);
            const TLapDtRec& run = local.LapDtRecs[slot];
            const long double lapTime = std::clamp(pane->ShownTime, 0.0L, pane->End);
            const long double gap =
                pane->Slot == 0 || pane->ShownTime <= 0
                    ? NAN
                    : local.LapDeltas.Gap(referenceRun, run, pane->Slot, lapTime);
            DrawLabel(pane->LabelImage, run.Name, SlotColors[slot], lapTime, gap);
            pane->Label->SetOverlay(pane->LabelImage);
            pane->Label->Blend(*picture);
        }
        const long double runTime = std::clamp(static_cast<long double>(t), 0.0L, model.EndTime);
        if (job.Align == TSideAlign::Time) {
            if (runTime != overlayTime) {
                overlayBlender.SetOverlay(overlay.At(runTime));
                overlayTime = runTime;
            }
        } else {  // each run's marker where that run is: at the reference's place
            for (std::size_t slot = 0; slot < runs; ++slot)
                overlayTimes[slot] = std::clamp(runTimes[slot], 0.0L, model.EndTime);
            if (overlayTimes != shownOverlayTimes) {  // slot 0's is the clock's
                overlayBlender.SetOverlay(overlay.At(runTime, overlayTimes));
                shownOverlayTimes = overlayTimes;
            }
        }
        overlayBlender.Blend(*picture);
        picture->pts = i;
        TCameraItem item;
        item.Picture = std::move(picture);
        item.Time = t;
        if (!output.Write(std::move(item), error)) return failOutput(error);
        if (progress) progress(static_cast<double>(i + 1) / static_cast<double>(total));
    }
    // The reference's sound to the end of the span.
    if (!Advance(reference, soundEnd, reference.Sync + static_cast<double>(reference.ShownTime),
                 sound))
        return failOutput(soundError);
    finishReading();
    // A camera whose pictures stop well before its stated end, within what its pane shows, would
    // freeze its pane: cut short, as one camera's composite refuses it.
    for (const auto& pane : panes) {
        const double expected = std::min(pane->Last, pane->Info.Duration);
        if (pane->ReachedEnd && pane->LastPictureTime + EarlyEndTolerance < expected) {
            output.Discard();
            return failInput(pane->Info.FileName + ": the camera video ends early, at " +
                             Seconds(pane->LastPictureTime) + " s of " +
                             Seconds(pane->Info.Duration) +
                             " s (cut short or removed while it was read)");
        }
    }
    result.AudioCopied = output.AudioCopied();
    if (!output.Finish(error)) {
        result.Failure = failure();
        result.Message = error;
        return result;
    }
    result.Pictures = output.PicturesWritten();
    for (const auto& pane : panes) {
        result.Warnings.insert(result.Warnings.end(), pane->Info.Warnings.begin(),
                               pane->Info.Warnings.end());
        // A camera that ends before its run: its pane holds its last picture from there on (and
        // the reference's sound stops), which the user is told as with one camera.
        const double runEnd = pane->Sync + static_cast<double>(pane->End);
        if (runEnd > pane->Info.Duration + EndTolerance)
            result.Warnings.push_back(pane->Info.FileName + ": the camera video ends at " +
                                      Seconds(pane->Info.Duration) + " s; run " +
                                      std::to_string(pane->Slot + 1) + " goes on to " +
                                      Seconds(runEnd) + " s, its pane holding its last picture");
        if (pane->Info.Chapters.size() > 1)
            result.Chapters.insert(result.Chapters.end(), pane->Info.Chapters.begin(),
                                   pane->Info.Chapters.end());
    }
    if (progress) progress(1.0);
    return result;
}
