# The two commands of the README: `make demo` and `make test`.
# Both install what they need (tools/bootstrap), configure and build.

JOBS ?= $(shell nproc)
GENERATOR := -G Ninja

.PHONY: all demo test bootstrap build build-i386 build-asan build-fuzz fuzz install clean

all: build

bootstrap:
	@tools/bootstrap

build: bootstrap
	cmake -S . -B build $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

build-i386: bootstrap
	cmake -S . -B build-i386 $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo --toolchain cmake/toolchain-i386.cmake
	cmake --build build-i386 -j $(JOBS)

build-asan: bootstrap
	cmake -S . -B build-asan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DQUELLORY_SANITIZE=ON -DQUELLORY_BENCHMARKS=OFF
	cmake --build build-asan -j $(JOBS)

# The native, 32-bit and sanitizer trees, each tested by CTest.
test: build build-i386 build-asan
	@JOBS=$(JOBS) tools/run-tests build build-i386 build-asan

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

clean:
	rm -rf build build-i386 build-asan build-fuzz out
