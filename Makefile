# The whole set-up: `make run` starts the application, `make test` runs every test.
BUILD_DIR ?= build
SANITIZE_BUILD_DIR ?= build-sanitize
JOBS ?= $(shell nproc)

# One compiler cache for every checkout and CI: keyed on paths below the checkout, so a fresh
# clone hits what another built. The sloppiness lets it cache files built with precompiled headers.
export CCACHE_DIR ?= $(HOME)/.cache/quorvex-ccache
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
export CCACHE_SLOPPINESS ?= pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: run test test-sanitized bench deps configure build clean

run: build
	$(BUILD_DIR)/src/app/quorvex

test: build
	scripts/test-env ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# The tests of the libraries that need no display or sound server, built again with
# AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitized: deps
	scripts/test-sanitized $(SANITIZE_BUILD_DIR) $(JOBS)

bench: build
	scripts/run-benchmarks $(BUILD_DIR)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

deps:
	scripts/install-deps

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR)
