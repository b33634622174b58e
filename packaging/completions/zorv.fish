# fish completion for zorv, loaded by fish on the first TAB after "zorv"
# (from vendor_completions.d). It loads the integration that the installed
# zorv prints itself (zorv --autocomplete=init:fish), so it always matches the
# program; the integration registers the completion for zorv.
command zorv --autocomplete=init:fish 2>/dev/null | source
