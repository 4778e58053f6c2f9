# Zoravi: one command to run the program, one to test, one to benchmark. Each
# installs what is missing first.
BUILD_DIR   ?= build
BENCH_DIR   ?= build-bench
JOBS        ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds the program and starts it with the files in ARGS:
#   make run ARGS="a.mp4 b.avi"
run:
	$(if $(DISPLAY)$(WAYLAND_DISPLAY),,$(error no display here (neither DISPLAY nor WAYLAND_DISPLAY is set): Zoravi needs a desktop session))
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target zoravi
	@exec $(BUILD_DIR)/app/zoravi $(ARGS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORAVI_BUILD_BENCH=ON -DZORAVI_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@$(BENCH_DIR)/bench/config_bench
	@$(BENCH_DIR)/bench/engine_bench
	@QT_QPA_PLATFORM=offscreen $(BENCH_DIR)/bench/list_view_bench
	@QT_QPA_PLATFORM=offscreen $(BENCH_DIR)/bench/controls_bench
	@QT_QPA_PLATFORM=offscreen $(BENCH_DIR)/bench/startup_bench
	@QT_QPA_PLATFORM=offscreen $(BENCH_DIR)/bench/adding_bench
	@QT_QPA_PLATFORM=offscreen $(BENCH_DIR)/bench/batch_bench

clean:
	@rm -rf $(BUILD_DIR) $(BENCH_DIR)
