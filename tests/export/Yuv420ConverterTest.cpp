// Our BGRA to 4:2:0 converter against the library's scaler set up as the writer sets it up:
// the same bytes for noise and for hard pictures, at the sizes the editions write and at odd
// small ones, in both ranges, with and without the processor's vector instructions.

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <random>

#include "export/FrameConverter.h"
#include "export/Yuv420Converter.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

QImage Noise(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_ARGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = random();
    }
    return image;
}

// Saturated colours changing every row or two (the chroma filter's negative lobes clipped at
// both ends), a gradient band and text, as the overlay draws them.
QImage Hard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    static const QRgb corners[] = {qRgb(0, 0, 0),     qRgb(255, 0, 0),    qRgb(0, 255, 0),
                                   qRgb(0, 0, 255),   qRgb(255, 255, 0),  qRgb(255, 0, 255),
                                   qRgb(0, 255, 255), qRgb(255, 255, 255)};
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = corners[(y * 5 / 3 + x / 7) % 8];
    }
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::cyan);
    painter.fillRect(QRect(0, height / 3, width, height / 3), gradient);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, "1'23.456  128 km/h");
    return image;
}

ff::FramePtr Picture(int width, int height) {
    ff::FramePtr f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    EXPECT_GE(av_frame_get_buffer(f.get(), 0), 0);
    return f;
}

// The first differing byte of the two pictures' planes, or "" when they are the same.
std::string FirstDifference(const AVFrame* a, const AVFrame* b) {
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? a->height : a->height / 2;
        const int bytes = plane == 0 ? a->width : a->width / 2;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < bytes; ++x) {
                const int p = a->data[plane][y * a->linesize[plane] + x];
                const int q = b->data[plane][y * b->linesize[plane] + x];
                if (p != q)
                    return "plane " + std::to_string(plane) + " row " + std::to_string(y) +
                           " byte " + std::to_string(x) + ": " + std::to_string(p) +
                           " against the scaler's " + std::to_string(q);
            }
    }
    return "";
}

TEST(Yuv420Converter, WritesTheScalersBytes) {
    struct TSize {
        int Width;
        int Height;
    };
    // The editions' sizes, a width whose last pixels miss the vector loop, and small pictures
    // where the chroma filter shrinks and folds at both edges.
    const TSize sizes[] = {{1280, 720}, {720, 480}, {1918, 1080}, {6, 4}, {34, 10}, {100, 202}};
    for (const TSize& size : sizes) {
        for (const bool fullRange : {false, true}) {
            const AVPixelFormat format = fullRange ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
            ff::SwsPtr scaler = NewFrameScaler(size.Width, size.Height, format);
            ASSERT_TRUE(scaler);
            for (const auto simd : {TYuv420Converter::TSimd::Best, TYuv420Converter::TSimd::None}) {
                auto converter = TYuv420Converter::Create(size.Width, size.Height, fullRange, simd);
                ASSERT_TRUE(converter);
                for (const QImage& image :
                     {Noise(size.Width, size.Height, 7), Hard(size.Width, size.Height)}) {
                    SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height) +
                                 (fullRange ? " full range" : " limited range") +
                                 (simd == TYuv420Converter::TSimd::None ? ", plain" : ""));
                    ff::FramePtr ours = Picture(size.Width, size.Height);
                    ff::FramePtr theirs = Picture(size.Width, size.Height);
                    const uint8_t* source[4] = {image.constBits(), nullptr, nullptr, nullptr};
                    const int stride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
                    ASSERT_EQ(sws_scale(scaler.get(), source, stride, 0, size.Height, theirs->data,
                                        theirs->linesize),
                              size.Height);
                    converter->Convert(image.constBits(), image.bytesPerLine(), ours.get());
                    EXPECT_EQ(FirstDifference(ours.get(), theirs.get()), "");
                }
            }
        }
    }
}

TEST(Yuv420Converter, TakenOnlyWhereItAgreesWithTheScaler) {
#if defined(__x86_64__)
    // The scaler's arithmetic here is the one the converter follows.
    for (const AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P}) {
        auto converter = TFrameConverter::Create(1280, 720, format);
        ASSERT_TRUE(converter);
        EXPECT_TRUE(converter->OwnYuv420()) << av_get_pix_fmt_name(format);
    }
#endif
    // Odd sizes and other layouts stay with the scaler, and still convert.
    for (const auto& [width, height, format] :
         {std::tuple{641, 480, AV_PIX_FMT_YUV420P}, std::tuple{640, 481, AV_PIX_FMT_YUV420P},
          std::tuple{640, 480, AV_PIX_FMT_YUV422P}}) {
        auto converter = TFrameConverter::Create(width, height, format);
        ASSERT_TRUE(converter);
        EXPECT_FALSE(converter->OwnYuv420());
        ff::FramePtr out(av_frame_alloc());
        out->format = format;
        out->width = width;
        out->height = height;
        ASSERT_GE(av_frame_get_buffer(out.get(), 0), 0);
        EXPECT_EQ(converter->Convert(Hard(width, height), out.get()), 0);
    }
    // A converter that disagrees with the scaler is refused: one for the other range.
    auto limited = TYuv420Converter::Create(64, 48, false);
    ASSERT_TRUE(limited);
    EXPECT_FALSE(limited->MatchesScaler(NewFrameScaler(64, 48, AV_PIX_FMT_YUVJ420P).get()));
    EXPECT_TRUE(limited->MatchesScaler(NewFrameScaler(64, 48, AV_PIX_FMT_YUV420P).get()));
}

TEST(Yuv420Converter, RefusesSizesItCannotMatch) {
    for (const auto& [width, height] : {std::pair{0, 0}, std::pair{2, 2}, std::pair{7, 8},
                                        std::pair{8, 7}, std::pair{-4, 8}, std::pair{20000, 8}})
        EXPECT_FALSE(TYuv420Converter::Create(width, height, false)) << width << "x" << height;
}

}  // namespace
