# The two commands of README: `make demo` and `make test`. Both install what is missing, configure
# once and build incrementally.
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
DEMO_DIR ?= out

.PHONY: all deps build test demo gui bench sanitize clean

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
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j2

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
