// Loads the section module and the built-in polytopes in the page. Whatever
// the module would print goes to onMessage, not to the console.
import createQuorvelCore from '@quorvel-core/quorvel_core.js';
import wasmUrl from '@quorvel-core/quorvel_core.wasm?url';
import polytopesUrl from '@quorvel-core/polytopes.json?url';
import { SectionCore } from './core-api.js';

export async function loadCore(onMessage) {
  const module = await createQuorvelCore({
    locateFile: () => wasmUrl,
    print: onMessage,
    printErr: onMessage,
  });
  return new SectionCore(module);
}

// The vertices and facets of the built-in polytopes, keyed by name.
export async function loadPolytopes() {
  const response = await fetch(polytopesUrl);
  if (!response.ok) throw new Error(`polytopes.json: ${response.status} ${response.statusText}`);
  return response.json();
}
