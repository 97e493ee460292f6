# bash completion for nerlo-cli: its commands, their options, and the notes
# and folders below the root folder. The notes are listed by nerlo-cli
# itself (with the --root of the line being completed), so the root and the
# settings are the tool's own; no password is asked for while completing.

_nerlo_cli_commands="list cat new save encrypt decrypt grep vfolder fingerprint selftest help"

# Adds the entries of the folder part of $1 (a path relative to the root)
# to COMPREPLY: folders with a trailing "/", notes by their file name.
_nerlo_cli_paths() {
  local cur=$1 folder= kind title location path
  shift
  # What was typed may be quoted or escaped; the listing is not.
  cur=${cur//\\/}
  cur=${cur#[\"\']}
  [[ $cur == */* ]] && folder=${cur%/*}
  while IFS=$'\t' read -r kind title location; do
    path=${location#nerlo://default/}
    [[ $path == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$path")")
  done < <(nerlo-cli "$@" --password-file /dev/null list -- ${folder:+"$folder"} 2>/dev/null </dev/null)
}

# Adds the virtual folder names to COMPREPLY.
_nerlo_cli_vfolders() {
  local cur=$1 name rest
  shift
  while IFS=$'\t' read -r name rest; do
    [[ $name == "$cur"* ]] && COMPREPLY+=("$name")
  done < <(nerlo-cli "$@" vfolder 2>/dev/null </dev/null)
}

_nerlo_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local command= i word
  local -a root=()
  COMPREPLY=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      --root) root=(--root "${COMP_WORDS[i+1]}"); ((i++)) ;;
      --root=*) root=("$word") ;;
      --password-file|--save) ((i++)) ;;
      -*) ;;
      *) [[ -z $command ]] && command=$word ;;
    esac
  done

  case $prev in
    --root) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --password-file) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --save) return ;;
  esac

  local options="--root --password-file --help --version"
  if [[ $command == grep ]]; then
    options+=" -i --ignore-case --encrypted --filename --invert --paths --null --save"
  fi
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  case $command in
    "") COMPREPLY=($(compgen -W "$_nerlo_cli_commands" -- "$cur")) ;;
    help) COMPREPLY=($(compgen -W "$_nerlo_cli_commands" -- "$cur")) ;;
    vfolder) _nerlo_cli_vfolders "$cur" "${root[@]}" ;;
    grep)
      # The pattern first, then the folder.
      local operands=0
      for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
          --root|--password-file|--save) ((i++)) ;;
          -*|grep) ;;
          *) ((operands++)) ;;
        esac
      done
      ((operands >= 1)) && _nerlo_cli_paths "$cur" "${root[@]}"
      ;;
    fingerprint|selftest) ;;
    *) _nerlo_cli_paths "$cur" "${root[@]}" ;;
  esac
  # A folder is completed further, not ended with a space.
  [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == */ ]] && compopt -o nospace 2>/dev/null
  return 0
}

complete -F _nerlo_cli nerlo-cli
