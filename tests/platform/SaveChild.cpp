// A program that saves a large tileset and stops at the given step of the
// save (0: before opening the temporary file, then one per write, the last
// before the commit), says so on its standard output and waits there to be
// killed. The test that kills it shows what a save cut short leaves.
//
// Where the file system allows, Qt keeps the temporary file unnamed until
// the commit, so a killed save leaves nothing; elsewhere it is named
// "<file>.XXXXXX". NAMED writes such a file the way a save does (locked,
// half written) before stopping, to show what is left there.
//
//   tessarel_save_child PATH STEP [NAMED]
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/TBitmap.h"
#include "platform/uSafeSave.h"
#include "tileset/formats/uTilesetFormat.h"

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    const std::string path = argv[1];
    const int stopAt = std::atoi(argv[2]);
    const bool named = argc == 4;
    int step = 0;
    SetSaveFaultForTesting([&](const std::string&, TSaveStep, int) {
        if (step++ == stopAt) {
            if (named) {
                const int fd = ::open((path + ".Kq3_-z").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                ::flock(fd, LOCK_EX | LOCK_NB);
                const std::string half(1 << 20, 'x');
                if (::write(fd, half.data(), half.size()) != ssize_t(half.size()))
                    return true;
            }
            std::printf("stopped\n");
            std::fflush(stdout);
            for (;;)
                ::pause();
        }
        return false;
    });
    TBitmap picture(1024, 1024, 32);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); x += 7)
            picture.SetPixelRGB(x, y, Color32(x, y, x ^ y) & 0x00FFFFFFu);
    SaveTilesetFile(path, {16, 16, 16, 0, 64, 64}, picture);
    std::printf("saved\n");
    return 0;
}
