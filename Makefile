# The two commands of README: `make demo` and `make test`. Both install what is missing, configure
# once and build incrementally: `make demo` only the three programs, `make test` the programs, the
# tests and the sample generator (the default build), `make bench` the benchmarks as well.
# WERROR=ON (as .ci/run does) makes every compiler warning an error.
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
DEMO_DIR ?= out
PROGRAMS = kestr2aviHD2 kestr2aviHD kestr2avi
WERROR_FLAG = $(if $(WERROR),-DK2A_WERROR=$(WERROR))
# An existing build tree keeps its cache; a WERROR given on the command line is applied to it.
RECONFIGURE = $(if $(WERROR),cmake -S . -B $(1) $(WERROR_FLAG) >/dev/null)

.PHONY: all deps build programs test demo gui bench sanitize fuzz fuzz-deps install package pictures format \
	format-check clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) $(WERROR_FLAG)

build: deps $(BUILD)/build.ninja
	$(call RECONFIGURE,$(BUILD))
	cmake --build $(BUILD)

programs: deps $(BUILD)/build.ninja
	$(call RECONFIGURE,$(BUILD))
	cmake --build $(BUILD) --target $(PROGRAMS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

SAMPLE_RUNS = samples/lap_fast.dtb samples/lap_medium.dtb samples/lap_slow.dtb samples/lap_drift.dtb

demo: programs
	@mkdir -p $(DEMO_DIR)
	$(BUILD)/bin/kestr2aviHD2 --export $(DEMO_DIR)/kestrane-demo.avi --compressor MJPG --progress \
		--course samples/circuit.pth $(SAMPLE_RUNS)
	@echo "The sample video is $(abspath $(DEMO_DIR))/kestrane-demo.avi"

gui: programs
	$(BUILD)/bin/kestr2aviHD2 --course samples/circuit.pth $(SAMPLE_RUNS)

# README's pictures, made by the program itself: the window with the sample laps at a chosen
# moment, the export frame of that moment (`--frame`), and the gap and speed plots (`--plot`).
PICTURE_TIME ?= 30

pictures: programs
	cmake --build $(BUILD) --target window_picture
	$(BUILD)/bin/window_picture docs/window.png $(PICTURE_TIME) samples/circuit.pth $(SAMPLE_RUNS)
	$(BUILD)/bin/window_picture --lang en docs/window-en.png $(PICTURE_TIME) samples/circuit.pth \
		$(SAMPLE_RUNS)
	$(BUILD)/bin/kestr2aviHD2 --frame docs/frame.png --time $(PICTURE_TIME) \
		--course samples/circuit.pth $(SAMPLE_RUNS)
	$(BUILD)/bin/kestr2aviHD2 --plot docs/plots.png --sectors 4 --lang ja $(SAMPLE_RUNS)

bench: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target k2a_benchmarks
	@for b in $(BUILD)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; $$b || exit 1; done

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DK2A_SANITIZE=ON -DK2A_BENCH=OFF \
		$(WERROR_FLAG)

sanitize: deps $(ASAN_BUILD)/build.ninja
	$(call RECONFIGURE,$(ASAN_BUILD))
	cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j2

# Fuzzing: its own clang build of the readers and the frame, each target run for FUZZ_SECONDS in
# turn; FUZZ_SAVE=1 keeps the new corpus entries in fuzz/corpus/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SAVE ?= 0
FUZZ_NICE ?= nice -n 19

$(FUZZ_BUILD)/build.ninja: | fuzz-deps
	CC=clang CXX=clang++ cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

fuzz-deps:
	@tools/install-deps.sh fuzz

fuzz: fuzz-deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD)
	$(FUZZ_NICE) fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_SAVE)

# Installed like a desktop program: `make install` (PREFIX=/usr/local unless given; DESTDIR works
# as usual) and `make package`, a .deb in $(BUILD)/.
PREFIX ?= /usr/local

install: programs
	cmake --install $(BUILD) --prefix $(PREFIX)

package: programs
	cd $(BUILD) && cpack

# The sources follow the checked-in .clang-format: `make format` rewrites them, `make format-check`
# lists the files that differ (CI runs it).
format: deps
	@tools/format.sh

format-check: deps
	@tools/format.sh --check

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
