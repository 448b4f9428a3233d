# The two entry points of the README. Each one installs what is missing, configures and builds.
.PHONY: run test bench setup

setup:
	./scripts/setup.sh

run: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $$(nproc) --target passo
	./build/release/src/passo $(ARGS)

test: setup
	./scripts/test.sh

bench: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $$(nproc) --target passo_bench
	./build/release/bench/passo_bench $(ARGS)
