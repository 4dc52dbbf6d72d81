# make test: set up (once), build both targets, check the 32-bit deliverable,
#            run every test under Wine.
# make demo: stamp sample DV footage (see README).
# make install PREFIX=dir: kronex-stamp with all it runs with under dir
#            (/usr/local by default; see docs/kronex-stamp.md); make uninstall
#            PREFIX=dir removes it again.
# make fuzz SECONDS=n: run every fuzz target for n seconds (default 600), keeping
#            the corpus in build/fuzz/corpus; make test runs a short check of each.
SHELL := /bin/bash
JOBS ?= 2
# Tests wait on Wine, ffmpeg and the display much of the time: more of them than
# cores run at once.
TEST_JOBS ?= 4
WIN32_DIR := build/win32
WIN64_DIR := build/win64
FUZZ_DIR := build/fuzz
SECONDS ?= 600
PREFIX ?= /usr/local

.PHONY: all setup configure build build32 build64 build-fuzz check-deliverable samples test fuzz-check fuzz demo install \
	uninstall clean

all: build

setup:
	@bash scripts/setup.sh

# CMake keeps the compilers it found first: a tree whose toolchain file changed
# since it was configured is configured afresh.
$(WIN32_DIR)/CMakeCache.txt: cmake/toolchain-i686.cmake
	rm -rf $(WIN32_DIR)/CMakeCache.txt $(WIN32_DIR)/CMakeFiles
	cmake -S . -B $(WIN32_DIR) -DCMAKE_TOOLCHAIN_FILE=$< -DCMAKE_BUILD_TYPE=Release >/dev/null
	touch $@

$(WIN64_DIR)/CMakeCache.txt: cmake/toolchain-x86_64.cmake
	rm -rf $(WIN64_DIR)/CMakeCache.txt $(WIN64_DIR)/CMakeFiles
	cmake -S . -B $(WIN64_DIR) -DCMAKE_TOOLCHAIN_FILE=$< -DCMAKE_BUILD_TYPE=Release >/dev/null
	touch $@

# Configures a tree that a checkout from before a new target would leave stale;
# a named --target is only known to a tree generated after it was added.
configure: setup $(WIN32_DIR)/CMakeCache.txt $(WIN64_DIR)/CMakeCache.txt
	cmake $(WIN32_DIR) >/dev/null
	cmake $(WIN64_DIR) >/dev/null

# Each tree's installer carries the plug-ins of both architectures, so the
# 32-bit plug-ins come first, then the whole 64-bit tree, then the 32-bit
# deliverables. The 32-bit tools are built only by the emulated check that runs
# them (scripts/check-win32-emulated.sh).
PAYLOAD_PARTS := fl-Kronex fl-Kronex-ru kronex-lng-409 kronex-lng-419

build32: configure
	cmake --build $(WIN64_DIR) -j$(JOBS) --target fl-Kronex kronex-lng-409 kronex-lng-419
	cmake --build $(WIN32_DIR) -j$(JOBS) --target $(PAYLOAD_PARTS) KronexSetup

build64: configure
	cmake --build $(WIN32_DIR) -j$(JOBS) --target $(PAYLOAD_PARTS)
	cmake --build $(WIN64_DIR) -j$(JOBS)

build: build64 build32

# The Russian plug-in is the installer's other 32-bit build of the same code.
check-deliverable: build32
	/usr/bin/python3 scripts/check_deliverable.py $(WIN32_DIR)/fl-Kronex.prm $(WIN32_DIR)/payload/ru/fl-Kronex.prm \
		$(WIN32_DIR)/KronexSetup.exe

samples: setup
	@bash scripts/make-sample-dv.sh $(WIN64_DIR)/samples
	@python3 scripts/make-hostile-avi.py $(WIN64_DIR)/samples

$(FUZZ_DIR)/CMakeCache.txt:
	cmake -S fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ >/dev/null

# Native fuzz targets (clang, libFuzzer and sanitizers) and their seeds.
build-fuzz: setup $(FUZZ_DIR)/CMakeCache.txt
	cmake --build $(FUZZ_DIR) -j$(JOBS)

# The stamping tool's targets run under Wine from the 64-bit tree.
fuzz-check: build-fuzz build64
	bash fuzz/run-fuzz.sh check dv_reader_fuzzer caption_fuzzer stamp_reader_fuzzer stamp_cut_fuzzer \
		stamp_subtitle_fuzzer

fuzz: build64 build-fuzz
	bash fuzz/run-fuzz.sh fuzz $(SECONDS)

test: build check-deliverable samples fuzz-check
	cd $(WIN64_DIR) && ctest --output-on-failure -j$(TEST_JOBS)

demo: setup
	@bash scripts/demo.sh

# Only what the installed tool runs with is built: no test programs.
INSTALL_TARGETS := kronex-stamp kronex_help kronex-stamp-manpage

install: configure
	cmake --build $(WIN64_DIR) -j$(JOBS) --target $(INSTALL_TARGETS)
	cmake --install $(WIN64_DIR) --prefix "$(abspath $(PREFIX))" --component kronex-stamp

# What an install would put into PREFIX is found by installing into a scratch
# folder, so that the list of files is the install rules' alone; of the
# folders only the tool's own go, once empty.
uninstall: configure
	cmake --build $(WIN64_DIR) -j$(JOBS) --target $(INSTALL_TARGETS)
	@scratch="$$(mktemp -d)" && prefix="$(abspath $(PREFIX))" && \
	  DESTDIR="$$scratch" cmake --install $(WIN64_DIR) --prefix "$$prefix" --component kronex-stamp >/dev/null && \
	  (cd "$$scratch$$prefix" && find . ! -type d -printf "%P\n") | while read -r file; do rm -fv "$$prefix/$$file"; done && \
	  (cd "$$scratch$$prefix" && find . -type d -name kronex) | while read -r dir; do \
	    rmdir "$$prefix/$$dir" 2>/dev/null || true; done; \
	  rm -rf "$$scratch"

clean:
	rm -rf build
