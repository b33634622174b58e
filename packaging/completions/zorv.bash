# bash completion for zorv, loaded by bash-completion on the first TAB after
# "zorv". It loads the integration that the installed zorv prints itself
# (zorv --autocomplete=init:bash), so it always matches the program; the
# integration registers the completion function for zorv.
if _zorv_integration="$(zorv --autocomplete=init:bash 2>/dev/null)"; then
  eval "$_zorv_integration"
fi
unset _zorv_integration
