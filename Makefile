# make test: set up (once), build both targets, check the 32-bit deliverable,
#            run every test under Wine.
# make demo: stamp sample DV footage (see README).
SHELL := /bin/bash
JOBS ?= 2
WIN32_DIR := build/win32
WIN64_DIR := build/win64

.PHONY: all setup build build32 build64 check-deliverable samples test demo clean

all: build

setup:
	@bash scripts/setup.sh

$(WIN32_DIR)/CMakeCache.txt:
	cmake -S . -B $(WIN32_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null

$(WIN64_DIR)/CMakeCache.txt:
	cmake -S . -B $(WIN64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null

build32: setup $(WIN32_DIR)/CMakeCache.txt
	cmake --build $(WIN32_DIR) -j$(JOBS)

build64: setup $(WIN64_DIR)/CMakeCache.txt
	cmake --build $(WIN64_DIR) -j$(JOBS)

build: build32 build64

check-deliverable: build32
	/usr/bin/python3 scripts/check_deliverable.py $(WIN32_DIR)/fl-Kronex.prm

samples: setup
	@bash scripts/make-sample-dv.sh $(WIN64_DIR)/samples

test: build check-deliverable samples
	cd $(WIN64_DIR) && ctest --output-on-failure -j$(JOBS)

demo: setup
	@bash scripts/demo.sh

clean:
	rm -rf build
