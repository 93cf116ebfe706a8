# The two commands of the README: `make demo` and `make test`.
# Both install what they need (tools/bootstrap), configure and build.

JOBS ?= $(shell nproc)
GENERATOR := -G Ninja

.PHONY: all demo test bootstrap build build-i386 build-asan install clean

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

# The main job: the converter host writes one file through each plugin.
demo: build
	tools/demo out

PREFIX ?= /usr/local
install: build
	cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build build-i386 build-asan out
