# One-command set-up, build, run and test on a fresh Debian machine.
#   make run   - install what is missing, optimised build, start the editor (ARGS="file.sets")
#   make test  - install what is missing, Debug build with AddressSanitizer and UBSan, every test
#   make bench - optimised build of the benchmarks, then run them (and the grid detection's check)
#   make compare - times the batch tool beside ImageMagick and pngquant on the same pictures
#   make fuzz  - clang build of the fuzz targets, then each runs FUZZ_TIME seconds (one at a time)
#   make install - optimised build, then install under PREFIX (default /usr/local),
#                  staged under DESTDIR when given: make install DESTDIR=/tmp/x
#   make screenshots - the pictures of the guide and README, taken on a screen of their own

# qt6-svg-dev and libqt6svg6: the icons are SVG files, drawn by Qt's SVG icon engine plugin.
PACKAGES := build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libqt6svg6 libgl-dev \
            libpng-dev zlib1g-dev libdeflate-dev libzstd-dev libgtest-dev libgmock-dev libbenchmark-dev \
            fonts-dejavu-core
# Only for make bench and make compare: what the convolution (OpenCV), the
# colour reduction (ImageMagick, pngquant) and the batch tool are measured
# against; and the games' tile sheets and the pictures without a grid that
# the grid detection is measured on (bench/grid_sheets.txt).
BENCH_PACKAGES := libopencv-dev imagemagick pngquant \
                  freeciv-data cataclysm-dda-data angband-data desktop-base \
                  lgeneral-data btanks-data pingus-data manaplus-data supertux-data \
                  widelands-data berusky-data
# Only for the fuzz targets (make fuzz, and the short fuzz runs of make test).
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev
# Only for make test: the map editor's command-line tools, which read back
# the Tiled tilesets we write. Their tests skip, saying why, when the
# package cannot be installed.
TEST_PACKAGES := tiled
# Only for make screenshots: an X server of its own for the program.
SCREENSHOT_PACKAGES := xvfb xauth
# Only for make install: the checks of the desktop entry and the file type.
INSTALL_PACKAGES := desktop-file-utils shared-mime-info
PREFIX   ?= /usr/local
BUILD    := build
RELEASE  := build-release
FUZZ     := build-fuzz
FUZZ_TIME ?= 600
CI_FUZZ_TIME ?= 20
JOBS     ?= $(shell nproc)
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps bench-deps fuzz-deps test-deps configure build release run test bench compare fuzz-build fuzz clean install screenshots

all: build

# Installs those of the packages given that are missing.
define install-missing
	@missing=$$(for p in $(1); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    $(SUDO) apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install-missing,$(PACKAGES))

bench-deps:
	$(call install-missing,$(BENCH_PACKAGES))

fuzz-deps:
	$(call install-missing,$(FUZZ_PACKAGES))

# Not fatal: without them only their checks are skipped.
test-deps:
	-$(call install-missing,$(TEST_PACKAGES))

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSAREL_SANITIZE=ON

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

$(RELEASE)/build.ninja:
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSAREL_TESTS=OFF

release: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)

run: release
	./$(RELEASE)/tessarel $(ARGS)

test: build fuzz-build test-deps
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	fuzz/run.sh $(FUZZ) $(CI_FUZZ_TIME)

$(FUZZ)/build.ninja:
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTESSAREL_FUZZ=ON -DTESSAREL_GUI=OFF -DTESSAREL_TESTS=OFF

fuzz-build: deps fuzz-deps $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS)

# Each target in turn, FUZZ_TIME seconds each; FUZZ_TARGETS="bmp png" picks some.
fuzz: fuzz-build
	fuzz/run.sh $(FUZZ) $(FUZZ_TIME) $(FUZZ_TARGETS)

bench: deps bench-deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSAREL_TESTS=OFF -DTESSAREL_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	./build-bench/bench/tessarel_bench
	./build-bench/bench/tessarel_grid_detect_check

compare: deps bench-deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSAREL_TESTS=OFF -DTESSAREL_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target tessarel-cli tessarel_compare_pictures tessarel_compare_error
	bench/compare.sh build-bench

install: release
	$(call install-missing,$(INSTALL_PACKAGES))
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix "$(PREFIX)"
	desktop-file-validate "$(DESTDIR)$(PREFIX)/share/applications/tessarel.desktop"
	@# Staged installs leave this to the package; a real one makes .sets known now.
	@if [ -z "$(DESTDIR)" ]; then \
	    update-mime-database "$(PREFIX)/share/mime"; \
	    update-desktop-database -q "$(PREFIX)/share/applications"; \
	fi

# Rerun when the window changes; the guide picks the new pictures up at the next build.
screenshots: deps $(RELEASE)/build.ninja
	$(call install-missing,$(SCREENSHOT_PACKAGES))
	cmake --build $(RELEASE) -j $(JOBS) --target tessarel-screenshots
	xvfb-run -a -s "-screen 0 1280x1024x24" ./$(RELEASE)/tessarel-screenshots docs/screenshots

clean:
	rm -rf $(BUILD) $(RELEASE) build-bench $(FUZZ)
