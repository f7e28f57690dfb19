# The whole set-up: `make run` starts the application, `make test` runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test bench deps configure build clean

run: build
	$(BUILD_DIR)/src/app/quorvex

test: build
	scripts/test-env ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

bench: build
	scripts/run-benchmarks $(BUILD_DIR)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

deps:
	scripts/install-deps

clean:
	rm -rf $(BUILD_DIR)
