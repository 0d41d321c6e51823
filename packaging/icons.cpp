// Writes the game's icon as PNG files at the sizes of the desktop's icon theme, each an exact
// enlargement of the 32 × 32 picture (every pixel becomes a square), so the icon stays crisp.
//
// usage: tileroots_icons OUTPUT_DIR SIZE...   writes OUTPUT_DIR/SIZE.png for each size
#include "window/look.h"

#include <QDir>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 32 || size % 32 != 0) {
            std::fprintf(stderr, "%s: sizes are multiples of 32\n", argv[i]);
            return 2;
        }
        const QImage image = look::IconImage(size);
        if (!image.save(out.filePath(QString::number(size) + QStringLiteral(".png")))) {
            std::fprintf(stderr, "cannot write the %d px icon in %s\n", size, argv[1]);
            return 1;
        }
    }
    return 0;
}
