option(PEOPLE_FINDER_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# Every target, the generated IDL code and the modules included, so that a
# fault is caught wherever it happens; an undefined behaviour ends the
# process instead of scrolling by.
if(PEOPLE_FINDER_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
