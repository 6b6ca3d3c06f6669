# bash completion for tempello: its commands, their flags and the flags' values.
# Installed as share/bash-completion/completions/tempello; tests/cli checks its
# flags against the program's own.

_tempello_reply() {  # WORDS CURRENT
  COMPREPLY=($(compgen -W "$1" -- "$2"))
}

_tempello_files() {  # CURRENT
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -f -- "$1"))
}

_tempello() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()

  # "v4l2:DEVICE" and "sim:FILE": bash splits the word at its colon.
  local kind="" part=""
  if [[ $cur == : ]]; then
    kind=$prev
  elif [[ $prev == : ]] && ((COMP_CWORD >= 2)); then
    kind=${COMP_WORDS[COMP_CWORD - 2]}
    part=$cur
  fi
  if [[ -n $kind ]]; then
    case $kind in
      v4l2) _tempello_reply "$(compgen -G '/dev/video*'; compgen -G '/dev/v4l/by-id/*')" "$part" ;;
      sim) _tempello_files "$part" ;;
    esac
    return 0
  fi

  case $prev in
    --camera) _tempello_reply "auto v4l2 sim" "$cur"; return 0 ;;
    --screenshot) _tempello_files "$cur"; return 0 ;;
    --open)
      _tempello_reply "timelapse iso ss ev mf wb gallery player settings videoOptions account permissions" "$cur"
      return 0 ;;
    --aids)
      # A comma-separated list: complete its last name.
      local given=""
      [[ $cur == *,* ]] && given=${cur%,*},
      COMPREPLY=($(compgen -P "$given" -W "histogram peaking stripes level grid" -- "${cur##*,}"))
      return 0 ;;
    --window | --frames) return 0 ;;
    --interval) _tempello_reply "0.5s 1s 2s 5s 10s 30s 60s" "$cur"; return 0 ;;
    --format) _tempello_reply "fullRes cine4k" "$cur"; return 0 ;;
    --timer) _tempello_reply "0 3 10 20" "$cur"; return 0 ;;
    --exposure) _tempello_reply "0.5s 1s 2s 5s 10s 30s" "$cur"; return 0 ;;
    --effect) _tempello_reply "motionBlur lightTrails" "$cur"; return 0 ;;
    --speed) _tempello_reply "unlimited veryFast fast normal" "$cur"; return 0 ;;
    --lens) _tempello_reply "wide ultraWide tele" "$cur"; return 0 ;;
    --quality) _tempello_reply "fast balanced best" "$cur"; return 0 ;;
    --orientation) _tempello_reply "portrait landscapeLeft landscapeRight" "$cur"; return 0 ;;
    --iso | --shutter | --ev | --focus | --wb) _tempello_reply "auto" "$cur"; return 0 ;;
  esac

  local command=${COMP_WORDS[1]}
  ((COMP_CWORD == 1)) && command=""
  local action=""
  ((COMP_CWORD > 2)) && action=${COMP_WORDS[2]}
  local flags words=""
  case $command in
    capture)
      flags="--frames --interval --format --timer --exposure --effect --speed --lens --camera --quality
             --iso --shutter --ev --focus --wb --orientation --dry-run --help -h" ;;
    library)
      case $action in
        list) flags="--favourites --json --help -h" ;;
        delete) flags="--yes --help -h" ;;
        favourite) flags="--off --help -h" ;;
        export) flags="--help -h"; [[ $cur != -* ]] && _tempello_files "$cur" ;;
        *) flags="--help -h"; ((COMP_CWORD == 2)) && words="list delete favourite export" ;;
      esac ;;
    permissions)
      flags="--help -h"
      if ((COMP_CWORD == 2)); then
        words="grant revoke"
      elif ((COMP_CWORD == 3)) && [[ $action == grant || $action == revoke ]]; then
        words="camera library"
      fi ;;
    cameras) flags="--help -h" ;;
    account)
      case $action in
        sign-in) flags="--no-browser --help -h" ;;
        delete) flags="--no-browser --yes --help -h" ;;
        *) flags="--help -h"; ((COMP_CWORD == 2)) && words="sign-in delete" ;;
      esac ;;
    *)
      flags="--camera --screenshot --open --aids --window --help -h --version -V"
      ((COMP_CWORD == 1)) && words="capture library permissions cameras account" ;;
  esac
  if [[ $cur == -* ]]; then
    _tempello_reply "$flags" "$cur"
  elif [[ -n $words ]]; then
    _tempello_reply "$words" "$cur"
  fi
  return 0
}

complete -F _tempello tempello
