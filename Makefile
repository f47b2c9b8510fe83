# The two commands of README: `make demo` and `make test`. Both install what is missing, configure
# once and build incrementally.
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
DEMO_DIR ?= out

.PHONY: all deps build test demo gui bench sanitize fuzz fuzz-deps clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

SAMPLE_RUNS = samples/lap_fast.dtb samples/lap_medium.dtb samples/lap_slow.dtb samples/lap_drift.dtb

demo: build
	@mkdir -p $(DEMO_DIR)
	$(BUILD)/bin/kestr2aviHD2 --export $(DEMO_DIR)/kestrane-demo.avi --compressor MJPG --progress \
		--course samples/circuit.pth $(SAMPLE_RUNS)
	@echo "The sample video is $(abspath $(DEMO_DIR))/kestrane-demo.avi"

gui: build
	$(BUILD)/bin/kestr2aviHD2 --course samples/circuit.pth $(SAMPLE_RUNS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DK2A_SANITIZE=ON -DK2A_BENCH=OFF

sanitize: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j2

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

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
