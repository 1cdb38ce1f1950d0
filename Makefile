# Entry points: `make run` starts the program, `make test` builds and runs every test.
# Both install what is missing first (scripts/setup).
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: setup configure build run test bench format clean

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@$(BUILD)/src/cli/lumora $(ARGS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench: setup
	@cmake -S . -B $(BUILD) -DLUMORA_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target lumora_bench lumora
	@$(BUILD)/bench/lumora_bench
	@bench/engine_overhead.sh $(BUILD)/src/cli/lumora

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD)
