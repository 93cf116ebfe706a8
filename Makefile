# The two commands of the README: `make demo` and `make test`.
# Both install what they need (tools/bootstrap), configure and build.
# `make install` and `make package` install only the build group's
# packages and, in a tree not configured before, build without the tests.

JOBS ?= $(shell nproc)
GENERATOR := -G Ninja

.PHONY: all demo test bootstrap build build-i386 build-asan build-win32 windows build-fuzz fuzz install package clean

all: build

# Package groups for tools/bootstrap (empty: all of them) and the
# BUILD_TESTING setting passed to CMake (empty: the tree's own).
BOOTSTRAP_GROUPS :=
TESTING :=
install package: BOOTSTRAP_GROUPS := build
install package: TESTING := $(if $(wildcard build/CMakeCache.txt),,-DBUILD_TESTING=OFF)
test: TESTING := -DBUILD_TESTING=ON

bootstrap:
	@tools/bootstrap $(BOOTSTRAP_GROUPS)

build: bootstrap
	cmake -S . -B build $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(TESTING)
	cmake --build build -j $(JOBS)

build-i386: bootstrap
	cmake -S . -B build-i386 $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo --toolchain cmake/toolchain-i386.cmake $(TESTING)
	cmake --build build-i386 -j $(JOBS)

build-asan: bootstrap
	cmake -S . -B build-asan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DQUELLORY_SANITIZE=ON -DQUELLORY_BENCHMARKS=OFF $(TESTING)
	cmake --build build-asan -j $(JOBS)

# The 32-bit Windows DLLs (mingw-w64); their tests run under Wine.
build-win32: bootstrap
	cmake -S . -B build-win32 $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo --toolchain cmake/toolchain-mingw32.cmake \
	  -DQUELLORY_FFMPEG_JOBS=$(JOBS) $(TESTING)
	cmake --build build-win32 -j $(JOBS)

# The Windows program folder the tree stages, in dist/windows/, with the
# installer beside it once the tree makes one.
windows: build-win32
	rm -rf dist/windows
	mkdir -p dist
	cp -r build-win32/program-folder dist/windows
	if [ -f build-win32/QuellorySetup.exe ]; then cp build-win32/QuellorySetup.exe dist/windows/; fi

# The native, 32-bit, sanitizer and Windows trees, each tested by CTest.
test: build build-i386 build-asan windows
	@JOBS=$(JOBS) tools/run-tests build build-i386 build-asan build-win32

# libFuzzer targets (clang), and the sanitizer tree for the host campaign.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(shell nproc)
build-fuzz: bootstrap
	cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELLORY_FUZZ=ON \
	  -DQUELLORY_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

# Each target for FUZZ_SECONDS on FUZZ_JOBS cores, then the host campaign.
fuzz: build-fuzz build-asan
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) tools/fuzz build-fuzz build-asan

# The main job: the converter host writes one file through each plugin.
demo: build
	tools/demo out

PREFIX ?= /usr/local
install: build
	cmake --install build --prefix $(PREFIX)

# The Debian packages of build/, into build/packages/ (packaging/README.md).
package: build
	cmake --build build --target package
	@ls build/packages/*.deb

clean:
	rm -rf build build-i386 build-asan build-win32 build-fuzz dist out
